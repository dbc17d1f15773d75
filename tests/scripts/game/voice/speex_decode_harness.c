/* Decodes a Speex narrowband message the way the game does, straight on libspeex:
 * the first N bytes of the file, frame after frame, perceptual enhancement on,
 * until the stream ends or chunks x 640 samples are filled. Writes the samples as
 * 16-bit little-endian values.
 * Usage: speex_decode_harness INPUT LENGTH CHUNKS OUTPUT */
#include <speex/speex.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv)
{
    if (argc != 5)
    {
        fprintf(stderr, "usage: %s INPUT LENGTH CHUNKS OUTPUT\n", argv[0]);
        return 2;
    }
    FILE* in = fopen(argv[1], "rb");
    if (!in)
        return 3;
    static char bytes[1 << 20];
    size_t held = fread(bytes, 1, sizeof bytes, in);
    fclose(in);
    long length = strtol(argv[2], NULL, 10);
    long chunks = strtol(argv[3], NULL, 10);
    if (length < 0 || (size_t)length > held || chunks < 0 || chunks > 1500)
        return 4;
    size_t total = (size_t)chunks * 640;
    short* pcm = calloc(total ? total : 1, sizeof(short));
    void* decoder = speex_decoder_init(speex_lib_get_mode(SPEEX_MODEID_NB));
    int on = 1;
    speex_decoder_ctl(decoder, SPEEX_SET_ENH, &on);
    SpeexBits bits;
    speex_bits_init(&bits);
    speex_bits_read_from(&bits, bytes, (int)length);
    for (size_t offset = 0; offset + 160 <= total; offset += 160)
        if (speex_decode_int(decoder, &bits, pcm + offset) != 0)
            break;
    FILE* out = fopen(argv[4], "wb");
    if (!out)
        return 5;
    fwrite(pcm, sizeof(short), total, out);
    fclose(out);
    speex_bits_destroy(&bits);
    speex_decoder_destroy(decoder);
    free(pcm);
    return 0;
}
