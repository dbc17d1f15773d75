// The video player's texture path over 300 frames of a 640 x 480 movie, against
// libavcodec decoding the same frames, libswscale converting them to BGRA and
// glTexSubImage2D uploading them, taking turns within each iteration on one
// headless GLES context.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <chrono>
#include <cstdlib>
#include <vector>
#include "Classes/Norva/VideoPlayer.h"
#include "bench/Support/TakingTurns.h"
#include "tests/Support/HeadlessGLContext.h"

// These are C headers without their own C++ guards; without this block the names would be mangled
// and fail to link.
extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace
{
const int kFrames = 300;
// The movie's frames must have this size: the texture, the BGRA buffer and the row stride are all
// computed from it.
const int kWidth = 640, kHeight = 480;
// The player's time source. It moves only when PlayThrough sets it, so playback runs as fast as
// frames can be produced instead of in real time.
double s_Clock = 0.0;
double Clock() { return s_Clock; }

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Every frame through the player: one call per frame time.
int PlayThrough()
{
    VideoPlayer player(&Clock);
    // The value outlives the call, and the previous run left it near 299 / 30, about 9.97 s, so it
    // is reset before loading.
    s_Clock = 0.0;
    if (!player.loadVideo(NORVA_BENCH_MOVIE) || !player.playToTexture())
        return 0;
    for (int i = 0; i < kFrames; ++i)
    {
        // The small offset puts the clock just past the frame's start, so rounding can't leave it
        // a hair before. Frame 1 is asked for at about 0.033334 s, not 0.033333.
        s_Clock = i / 30.0 + 1e-6;
        if (player.curFrameTexture() == 0)
            return 0;
    }
    // The caller compares this with kFrames; the failure paths above return 0, which is always too
    // few.
    return player.samplesRead();
}

// The same frames by hand: decode, convert, upload into one texture.
int DecodeAndUpload(GLuint texture, std::vector<uint8_t>& bgra)
{
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, NORVA_BENCH_MOVIE, nullptr, nullptr) < 0)
        return 0;
    avformat_find_stream_info(format, nullptr);
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodec* decoder = avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
    AVCodecContext* codec = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(codec, format->streams[stream]->codecpar);
    avcodec_open2(codec, decoder, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* scaler = nullptr;
    int frames = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    // One packet may yield no frame or several, because a decoder can hold frames back to reorder
    // them. The loop therefore takes frames until the decoder has none ready.
    auto drain = [&] {
        while (avcodec_receive_frame(codec, frame) == 0)
        {
            // The scaler is built on the first frame and reused while size and format stay the
            // same. Input and output sizes are equal, so point sampling is enough.
            scaler = sws_getCachedContext(scaler, frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                          frame->height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
            uint8_t* planes[1] = {bgra.data()};
            // Rows are packed without padding, 640 * 4 = 2560 bytes, which is the layout the
            // upload below reads.
            const int strides[1] = {kWidth * 4};
            sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_BGRA_EXT, GL_UNSIGNED_BYTE, bgra.data());
            ++frames;
        }
    };
    while (av_read_frame(format, packet) >= 0)
    {
        // Packets of other streams, such as audio, are skipped, but they still have to be
        // unreferenced.
        if (packet->stream_index == stream)
            avcodec_send_packet(codec, packet);
        av_packet_unref(packet);
        drain();
    }
    // A null packet marks the end of input and makes the decoder hand over the frames it still
    // holds. Without it the count could fall short of 300.
    avcodec_send_packet(codec, nullptr);
    drain();
    // Waits for the uploads to complete, as the glFinish after PlayThrough does for the player's
    // side.
    glFinish();
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    return frames;
}

void BM_CurFrameTexture300(benchmark::State& state)
{
    // The last argument 0 keeps a value the user has already set. This must come before the
    // context is created.
    setenv("EGL_PLATFORM", "surfaceless", 0);
    HeadlessGLContext context(2, kWidth, kHeight);
    if (!context.IsValid())
        return state.SkipWithError("no GLES context");
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Storage is allocated once without pixels, so the timed part only replaces contents.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, kWidth, kHeight, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, nullptr);
    // 640 * 480 * 4 = 1,228,800 bytes, shared by all iterations so that its allocation isn't
    // timed.
    std::vector<uint8_t> bgra(size_t(kWidth) * kHeight * 4);
    std::vector<double> own, anchor;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        const int played = PlayThrough();
        glFinish();
        own.push_back(Seconds(start));
        start = std::chrono::steady_clock::now();
        const int decoded = DecodeAndUpload(texture, bgra);
        anchor.push_back(Seconds(start));
        // The player may read more samples than were shown, so 301 passes; the hand-written loop
        // counts the movie's frames and must give exactly 300.
        if (played < kFrames || decoded != kFrames)
            return state.SkipWithError("the movie did not play through");
    }
    glDeleteTextures(1, &texture);
    SetTurnCounters(state, "player", own, "libav_gl", anchor);
    state.SetLabel(LoadAndThreadsLabel());
}
BENCHMARK(BM_CurFrameTexture300)->Unit(benchmark::kMillisecond)->Iterations(5);
}

BENCHMARK_MAIN();
