// Sample formats and decoding: WAV, AIFF and MP3 through libsndfile, Ogg Vorbis
// through libvorbisfile, tracker modules through libopenmpt, raw PCM as given.
// PCM files keep their sample width; compressed ones become 16-bit.
#include <algorithm>
#include <cstring>
#include <libopenmpt/libopenmpt.h>
#include <sndfile.h>
#include <vorbis/vorbisfile.h>
#include "Platform/AudioKit/AudioKit.h"
#include "Platform/AudioKit/internal/KitInternal.h"

namespace AudioKit
{
namespace
{
// At most ten minutes of a tracker module, and 2^31 bytes of samples in all.
const double kMaxModuleSeconds = 600.0;
// SetFrames and DecodeOgg hold decoded data to this size. Modules are held by playing time
// instead: ten minutes of stereo float at 44100 Hz come to about 212 million bytes, far below it.
const uint64_t kMaxSampleBytes = uint64_t(1) << 31;

// A cursor over the caller's encoded bytes. It does not own them, so they must stay valid until
// the decoder handle is closed. position stays within 0..size, and the read callbacks rely on that
// when they subtract it from size.
struct MemoryReader
{
    const uint8_t* bytes;
    size_t size;
    size_t position;
};

sf_count_t VirtualLength(void* user) { return sf_count_t(static_cast<MemoryReader*>(user)->size); }
// Returns the new position, or -1 with the old one kept when the target falls outside 0..size.
// With size 100 and position 40, an offset of 70 from SEEK_CUR gives 110 and is refused. Seeking
// to size itself is allowed; the next read then returns 0.
sf_count_t VirtualSeek(sf_count_t offset, int whence, void* user)
{
    MemoryReader& r = *static_cast<MemoryReader*>(user);
    sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? sf_count_t(r.position) : sf_count_t(r.size);
    const sf_count_t target = base + offset;
    if (target < 0 || target > sf_count_t(r.size))
        return -1;
    r.position = size_t(target);
    return target;
}
sf_count_t VirtualRead(void* buffer, sf_count_t count, void* user)
{
    MemoryReader& r = *static_cast<MemoryReader*>(user);
    const size_t n = std::min(size_t(count), r.size - r.position);
    std::memcpy(buffer, r.bytes + r.position, n);
    r.position += n;
    return sf_count_t(n);
}
// The source is opened with SFM_READ, so this entry only completes the callback table.
sf_count_t VirtualWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t VirtualTell(void* user) { return sf_count_t(static_cast<MemoryReader*>(user)->position); }

// Follows the fread contract and returns whole items, not bytes. With 23 bytes left, a request for
// 10 items of 4 bytes copies 23 bytes and returns 5.
size_t OggRead(void* buffer, size_t size, size_t count, void* user)
{
    MemoryReader& r = *static_cast<MemoryReader*>(user);
    const size_t n = std::min(size * count, r.size - r.position);
    std::memcpy(buffer, r.bytes + r.position, n);
    r.position += n;
    return size != 0 ? n / size : 0;
}
// libvorbisfile expects the fseek result, 0 or -1, so the position from VirtualSeek is reduced to
// that.
int OggSeek(void* user, ogg_int64_t offset, int whence) { return VirtualSeek(sf_count_t(offset), whence, user) < 0 ? -1 : 0; }
long OggTell(void* user) { return long(static_cast<MemoryReader*>(user)->position); }

// Allocates zeroed storage for the given number of frames. sound.format and sound.channels must be
// set first, as the size comes from them. On false, neither frames nor samples has been changed.
bool SetFrames(Sound::Data& sound, uint64_t frames)
{
    const uint64_t bytes = frames * uint64_t(BytesPerSample(sound.format)) * uint64_t(sound.channels);
    // Frames must fit the 32-bit field, and a total of exactly 2^31 bytes still passes. 16-bit
    // stereo takes 4 bytes a frame, so its limit is 536870912 frames.
    if (frames > 0xFFFFFFFFu || bytes > kMaxSampleBytes)
        return false;
    sound.frames = uint32_t(frames);
    sound.samples.assign(size_t(bytes), 0);
    return true;
}

// Opens the bytes through the Virtual callbacks, picks the storage format from the file's subtype,
// then reads all frames at once. Every exit after a successful open closes the file.
Result DecodeWithSndfile(const uint8_t* bytes, size_t size, Sound::Data& sound)
{
    MemoryReader reader{bytes, size, 0};
    SF_VIRTUAL_IO io{&VirtualLength, &VirtualSeek, &VirtualRead, &VirtualWrite, &VirtualTell};
    // libsndfile wants the format field zero when it opens a file for reading.
    SF_INFO info = {};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &reader);
    if (file == nullptr)
        return ERR_FORMAT;
    if (info.channels < 1 || info.channels > kMaxInputChannels || info.samplerate <= 0 || info.frames < 0)
    {
        sf_close(file);
        return ERR_FORMAT;
    }
    const int major = info.format & SF_FORMAT_TYPEMASK;
    const int minor = info.format & SF_FORMAT_SUBMASK;
    sound.type = major == SF_FORMAT_AIFF ? SOUND_TYPE_AIFF : major == SF_FORMAT_WAV ? SOUND_TYPE_WAV : SOUND_TYPE_MPEG;
    switch (minor)
    {
    // Unsigned 8-bit data is stored as signed too, because sf_readf_int returns signed values for
    // both kinds.
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        sound.format = SOUND_FORMAT_PCM8;
        break;
    case SF_FORMAT_PCM_24:
        sound.format = SOUND_FORMAT_PCM24;
        break;
    case SF_FORMAT_PCM_32:
        sound.format = SOUND_FORMAT_PCM32;
        break;
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
        sound.format = SOUND_FORMAT_PCMFLOAT;
        break;
    default:
        sound.format = SOUND_FORMAT_PCM16;
        break;
    }
    sound.channels = info.channels;
    sound.bits = BytesPerSample(sound.format) * 8;
    sound.frequency = float(info.samplerate);
    if (!SetFrames(sound, uint64_t(info.frames)))
    {
        sf_close(file);
        return ERR_MEMORY;
    }
    // Integers come back scaled to the full 32-bit range: shifting keeps them exact.
    const size_t samples = size_t(sound.frames) * size_t(sound.channels);
    sf_count_t got = 0;
    if (sound.format == SOUND_FORMAT_PCMFLOAT)
        got = sf_readf_float(file, reinterpret_cast<float*>(sound.samples.data()), sf_count_t(sound.frames));
    else
    {
        std::vector<int32_t> values(samples);
        got = sf_readf_int(file, values.data(), sf_count_t(sound.frames));
        const int bytesPer = BytesPerSample(sound.format);
        for (size_t i = 0; i < samples; ++i)
        {
            // An 8-bit sample of 64 arrives as 0x40000000, and shifting it right by 24 gives 64
            // again. The memcpy then keeps the low bytesPer bytes, which come first on a
            // little-endian machine.
            const int32_t shifted = values[i] >> (32 - bytesPer * 8);
            std::memcpy(sound.samples.data() + i * size_t(bytesPer), &shifted, size_t(bytesPer));
        }
    }
    sf_close(file);
    // A file may hold fewer frames than its header claims; the count is cut to what was read so
    // that the zeroed rest is not counted as sound.
    if (got < sf_count_t(sound.frames))
        sound.frames = uint32_t(std::max<sf_count_t>(got, 0));
    return OK;
}

// Decodes the whole stream into 16-bit samples. The length is not asked for in advance: the buffer
// grows chunk by chunk and the frame count is worked out at the end.
Result DecodeOgg(const uint8_t* bytes, size_t size, Sound::Data& sound)
{
    MemoryReader reader{bytes, size, 0};
    // There is no close callback, since the memory belongs to the caller and ov_clear has nothing
    // to release there.
    ov_callbacks callbacks{&OggRead, &OggSeek, nullptr, &OggTell};
    OggVorbis_File file;
    if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0)
        return ERR_FORMAT;
    vorbis_info* info = ov_info(&file, -1);
    if (info == nullptr || info->channels < 1 || info->channels > kMaxInputChannels || info->rate <= 0)
    {
        ov_clear(&file);
        return ERR_FORMAT;
    }
    sound.type = SOUND_TYPE_OGGVORBIS;
    sound.format = SOUND_FORMAT_PCM16;
    sound.bits = 16;
    sound.channels = info->channels;
    sound.frequency = float(info->rate);
    std::vector<uint8_t> pcm;
    char chunk[16384];
    int section = 0;
    for (;;)
    {
        // The arguments ask for little-endian, two-byte, signed samples, matching
        // SOUND_FORMAT_PCM16.
        const long got = ov_read(&file, chunk, sizeof(chunk), 0, 2, 1, &section);
        // Zero is the end of the stream and a negative value an error. Both stop the loop, and
        // what was decoded before is kept.
        if (got <= 0)
            break;
        if (pcm.size() + size_t(got) > kMaxSampleBytes)
            break;
        pcm.insert(pcm.end(), chunk, chunk + got);
    }
    ov_clear(&file);
    // Only whole frames count, and the resize below trims the buffer to match.
    sound.frames = uint32_t(pcm.size() / (2u * unsigned(sound.channels)));
    pcm.resize(size_t(sound.frames) * 2u * size_t(sound.channels));
    sound.samples.swap(pcm);
    return sound.frames > 0 ? OK : ERR_FORMAT;
}

// Renders the module to stereo float at 44100 Hz. The type is only a label from the caller;
// openmpt works out the real format from the data.
Result DecodeModule(const uint8_t* bytes, size_t size, SoundType type, Sound::Data& sound)
{
    openmpt_module* module =
        openmpt_module_create_from_memory2(bytes, size, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (module == nullptr)
        return ERR_FORMAT;
    const int rate = 44100;
    sound.type = type;
    sound.format = SOUND_FORMAT_PCMFLOAT;
    sound.bits = 32;
    sound.channels = 2;
    sound.frequency = float(rate);
    std::vector<float> pcm;
    std::vector<float> chunk(2048 * 2);
    const size_t maxFrames = size_t(kMaxModuleSeconds * rate);
    // The limit is tested before each chunk, so the last one may run past it: 26460000 frames are
    // reached after 12920 full chunks, which is 26460160 frames.
    while (pcm.size() / 2 < maxFrames)
    {
        const size_t got = openmpt_module_read_interleaved_float_stereo(module, rate, 2048, chunk.data());
        if (got == 0)
            break;
        pcm.insert(pcm.end(), chunk.begin(), chunk.begin() + long(got * 2));
    }
    openmpt_module_destroy(module);
    sound.frames = uint32_t(pcm.size() / 2);
    sound.samples.resize(pcm.size() * sizeof(float));
    std::memcpy(sound.samples.data(), pcm.data(), sound.samples.size());
    return sound.frames > 0 ? OK : ERR_FORMAT;
}

// The size test comes first so that memcmp does not read past a shorter buffer.
bool LooksLikeOgg(const uint8_t* bytes, size_t size) { return size >= 4 && std::memcmp(bytes, "OggS", 4) == 0; }

bool IsTracker(SoundType type)
{
    return type == SOUND_TYPE_IT || type == SOUND_TYPE_MOD || type == SOUND_TYPE_S3M || type == SOUND_TYPE_XM;
}
}

// Zero means a format without a fixed sample width. DecodeSound uses that to refuse raw data
// before dividing by the width.
int BytesPerSample(SoundFormat format)
{
    switch (format)
    {
    case SOUND_FORMAT_PCM8:
        return 1;
    case SOUND_FORMAT_PCM16:
        return 2;
    case SOUND_FORMAT_PCM24:
        return 3;
    case SOUND_FORMAT_PCM32:
    case SOUND_FORMAT_PCMFLOAT:
        return 4;
    default:
        return 0;
    }
}

// Converts one frame to floats, one per channel, with full scale at 1. The frame index is not
// checked, so the caller must keep it below sound.frames.
void ReadSoundFrame(const Sound::Data& sound, uint32_t frame, float* out)
{
    const int bytes = BytesPerSample(sound.format);
    const uint8_t* at = sound.samples.data() + size_t(frame) * size_t(bytes) * size_t(sound.channels);
    for (int c = 0; c < sound.channels; ++c, at += bytes)
    {
        switch (sound.format)
        {
        case SOUND_FORMAT_PCM8:
            out[c] = float(int8_t(at[0])) * (1.0f / 128.0f);
            break;
        case SOUND_FORMAT_PCM16:
        {
            int16_t v;
            std::memcpy(&v, at, 2);
            out[c] = float(v) * (1.0f / 32768.0f);
            break;
        }
        case SOUND_FORMAT_PCM24:
        {
            int32_t v = int32_t(uint32_t(at[0]) | (uint32_t(at[1]) << 8) | (uint32_t(at[2]) << 16));
            // Bit 23 is the sign of a 24-bit value. 0xFFFFFF reads as 16777215, and taking away
            // 16777216 gives -1.
            if (v & 0x800000)
                v -= 0x1000000;
            out[c] = float(v) * (1.0f / 8388608.0f);
            break;
        }
        case SOUND_FORMAT_PCM32:
        {
            int32_t v;
            std::memcpy(&v, at, 4);
            out[c] = float(double(v) / 2147483648.0);
            break;
        }
        case SOUND_FORMAT_PCMFLOAT:
            // Float samples pass through unchanged and may lie beyond -1..1.
            std::memcpy(&out[c], at, 4);
            break;
        default:
            out[c] = 0.0f;
            break;
        }
    }
}

// Chooses the decoder in a fixed order: raw if asked for, then a suggested tracker type, then Ogg
// by suggestion or signature, then libsndfile, and last a module probe. info may be null except
// for raw data, which has no header to supply format, channels and rate.
Result DecodeSound(const uint8_t* bytes, size_t size, uint32_t mode, const CreateSoundExInfo* info, Sound::Data& sound)
{
    const SoundType suggested = info != nullptr ? info->suggestedsoundtype : SOUND_TYPE_UNKNOWN;
    if ((mode & OPENRAW) || suggested == SOUND_TYPE_RAW)
    {
        if (info == nullptr || info->numchannels < 1 || info->numchannels > kMaxInputChannels || info->defaultfrequency <= 0 ||
            BytesPerSample(info->format) == 0)
            return ERR_FORMAT;
        sound.type = SOUND_TYPE_RAW;
        sound.format = info->format;
        sound.bits = BytesPerSample(info->format) * 8;
        sound.channels = info->numchannels;
        sound.frequency = float(info->defaultfrequency);
        // Bytes after the last whole frame are dropped: 4003 bytes of 16-bit stereo give 1000
        // frames and 4000 stored bytes.
        sound.frames = uint32_t(size / (size_t(BytesPerSample(info->format)) * size_t(info->numchannels)));
        sound.samples.assign(bytes, bytes + size_t(sound.frames) * size_t(BytesPerSample(info->format)) * size_t(sound.channels));
        return sound.frames > 0 ? OK : ERR_FILE_BAD;
    }
    if (IsTracker(suggested))
        return DecodeModule(bytes, size, suggested, sound);
    // The signature wins over any suggestion that is not raw or a tracker, so Ogg data announced
    // as WAV still decodes.
    if (suggested == SOUND_TYPE_OGGVORBIS || LooksLikeOgg(bytes, size))
        return DecodeOgg(bytes, size, sound);
    Result result = DecodeWithSndfile(bytes, size, sound);
    if (result == OK)
        return OK;
    // Unnamed data: a module is the last guess.
    if (suggested == SOUND_TYPE_UNKNOWN)
    {
        // The probe looks at the header alone, so data that is no module is turned away before a
        // full load is tried.
        const int probe = openmpt_probe_file_header_without_filesize(OPENMPT_PROBE_FILE_HEADER_FLAGS_DEFAULT, bytes, size,
                                                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        if (probe == OPENMPT_PROBE_FILE_HEADER_RESULT_SUCCESS)
            return DecodeModule(bytes, size, SOUND_TYPE_MOD, sound);
    }
    // The caller gets libsndfile's error when the probe does not succeed.
    return result;
}
}
