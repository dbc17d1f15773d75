// Ten seconds at 44.1 kHz of 32 looping mono voices at half volume through a
// two-pole low-pass on the master: mixed by the audio kit on its mixer thread
// (into its stepped sink), by OpenAL Soft (the mixing library Debian ships,
// rendering through its loopback device, the same low-pass applied to its
// blocks), and by a plain loop doing the kit's arithmetic on the same samples.
// The kit's run also reports its time per 1,024-frame block as fractions of the
// block's period (median and 99th percentile).
#include <benchmark/benchmark.h>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <algorithm>
#include <cmath>
#include <vector>
#include "Platform/AudioKit/AudioKit.h"

namespace
{
const int kVoices = 32;
const int kRate = 44100;
const int kBlock = 1024;
const int kSeconds = 10;
// One second at kRate, so every voice loops exactly ten times per iteration and ends where it
// began.
const int kSoundFrames = 44100;

// A sine of 0.01 * (voice + 1) radians per sample: about 70 Hz for voice 0 and 2,246 Hz for voice
// 31, so the voices lie on both sides of the 1 kHz cutoff. At amplitude 0.1, 32 voices at half
// volume sum to at most 1.6 before panning.
std::vector<float> VoiceSamples(int voice)
{
    std::vector<float> samples(kSoundFrames);
    for (int i = 0; i < kSoundFrames; ++i)
        samples[size_t(i)] = 0.1f * float(std::sin(0.01 * double(i) * double(voice + 1)));
    return samples;
}

void BM_KitMix32VoicesWithFilter(benchmark::State& state)
{
    AudioKit::OutputSettings settings;
    settings.kind = AudioKit::OutputKind::SteppedSink;
    AudioKit::SetOutputSettings(settings);
    AudioKit::System* system = nullptr;
    AudioKit::System_Create(&system);
    system->init(100, 0, nullptr);
    AudioKit::ChannelGroup* master = nullptr;
    system->getMasterChannelGroup(&master);
    AudioKit::DSP* lowPass = nullptr;
    system->createDSPByType(AudioKit::DSP_TYPE_LOWPASS, &lowPass);
    // Matches the 1,000 Hz built into LowPass below; the two must change together for the three
    // mixes to stay comparable.
    lowPass->setParameter(0, 1000.0f);
    master->addDSP(lowPass);
    for (int v = 0; v < kVoices; ++v)
    {
        const std::vector<float> samples = VoiceSamples(v);
        AudioKit::CreateSoundExInfo info;
        // The length is in bytes: 44,100 floats make 176,400.
        info.length = unsigned(samples.size() * sizeof(float));
        info.numchannels = 1;
        info.defaultfrequency = kRate;
        info.format = AudioKit::SOUND_FORMAT_PCMFLOAT;
        AudioKit::Sound* sound = nullptr;
        system->createSound(nullptr, AudioKit::OPENUSER | AudioKit::MODE_2D | AudioKit::LOOP_NORMAL, &info, &sound);
        void* p1 = nullptr;
        uint32_t l1 = 0;
        // The locked range is the whole sound from its start and cannot wrap round, so no second
        // span is requested.
        sound->lock(0, info.length, &p1, nullptr, &l1, nullptr);
        std::copy(samples.begin(), samples.end(), static_cast<float*>(p1));
        sound->unlock(p1, nullptr, l1, 0);
        AudioKit::Channel channel;
        system->playSound(-1, sound, false, &channel);
        channel.setVolume(0.5f);
    }
    for (auto _ : state)
    {
        system->clearSinkFrames();
        // 441,000 frames, the same count the other two benchmarks render per iteration.
        system->stepOutput(uint32_t(kRate * kSeconds));
    }
    std::vector<double> times;
    system->getBlockTimes(&times);
    std::sort(times.begin(), times.end());
    // About 23.2 ms; a counter of 0.01 therefore means that a block took 0.23 ms to mix.
    const double period = double(kBlock) / double(kRate);
    // With no times recorded, size() - 1 would wrap round to a huge index.
    if (!times.empty())
    {
        state.counters["block_median"] = times[times.size() / 2] / period;
        // The index is taken from the sorted times: 1,300 blocks give 1,287.
        state.counters["block_p99"] = times[std::min(times.size() - 1, times.size() * 99 / 100)] / period;
    }
    system->release();
    AudioKit::SetOutputSettings(AudioKit::OutputSettings());
}

// The kit's low-pass at 1 kHz, resonance 1: one section per channel of a stereo block.
class LowPass
{
public:
    LowPass()
    {
        const double w0 = 2.0 * 3.14159265358979323846 * 1000.0 / double(kRate);
        // A Q of 1 / sqrt(2) gives the flattest passband, with no peak at the cutoff.
        const double alpha = std::sin(w0) / (2.0 * 0.70710678118654752);
        const double c = std::cos(w0);
        const double a0 = 1.0 + alpha;
        // k holds the three input coefficients, then the two feedback ones, all divided by a0 so
        // that Process need not divide. Their gain at 0 Hz is 1: the inputs sum to about 0.0184,
        // as does 1 + k[3] + k[4].
        k[0] = float((1.0 - c) / 2.0 / a0);
        k[1] = float((1.0 - c) / a0);
        k[2] = float((1.0 - c) / 2.0 / a0);
        k[3] = float(-2.0 * c / a0);
        k[4] = float((1.0 - alpha) / a0);
    }
    // Filters interleaved stereo in place. Each channel's last two inputs (s[0], s[1]) and outputs
    // (s[2], s[3]) carry over to the next call, so consecutive blocks join without a break; a new
    // signal needs a new LowPass.
    void Process(float* block, int frames)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            double* s = state[ch];
            for (int i = 0; i < frames; ++i)
            {
                const double x = block[size_t(i) * 2 + size_t(ch)];
                const double y = k[0] * x + k[1] * s[0] + k[2] * s[1] - k[3] * s[2] - k[4] * s[3];
                // The older value moves down before the newer one is overwritten; the other order
                // would lose it.
                s[1] = s[0];
                s[0] = x;
                s[3] = s[2];
                s[2] = y;
                block[size_t(i) * 2 + size_t(ch)] = float(y);
            }
        }
    }

private:
    float k[5];
    double state[2][4] = {};
};

// The same voices through OpenAL Soft: 32 looping sources at gain 0.5 in the
// listener's centre, rendered block by block into stereo floats.
void BM_OpenALSoftMix32VoicesWithFilter(benchmark::State& state)
{
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    ALCdevice* device = openLoopback != nullptr ? openLoopback(nullptr) : nullptr;
    if (device == nullptr || renderSamples == nullptr)
    {
        state.SkipWithError("OpenAL Soft has no loopback device");
        return;
    }
    // Stereo floats at kRate are the layout LowPass and the sink expect. HRTF and the output
    // limiter are off because they would add processing the other two mixes do not do.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 kRate,
                                 ALC_MONO_SOURCES,
                                 kVoices,
                                 ALC_HRTF_SOFT,
                                 ALC_FALSE,
                                 ALC_OUTPUT_LIMITER_SOFT,
                                 ALC_FALSE,
                                 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    alcMakeContextCurrent(context);
    alDistanceModel(AL_NONE);
    ALuint buffers[kVoices];
    ALuint sources[kVoices];
    alGenBuffers(kVoices, buffers);
    alGenSources(kVoices, sources);
    for (int v = 0; v < kVoices; ++v)
    {
        const std::vector<float> samples = VoiceSamples(v);
        // alBufferData copies the samples, so the local vector may go at the end of this pass.
        alBufferData(buffers[v], AL_FORMAT_MONO_FLOAT32, samples.data(), ALsizei(samples.size() * sizeof(float)), kRate);
        alSourcei(sources[v], AL_BUFFER, ALint(buffers[v]));
        alSourcei(sources[v], AL_LOOPING, AL_TRUE);
        alSourcei(sources[v], AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(sources[v], AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(sources[v], AL_GAIN, 0.5f);
    }
    alSourcePlayv(kVoices, sources);
    // OpenAL keeps the first error until it is read, so this one check covers the set-up calls
    // since the context became current. After SkipWithError the timed loop does not run, but the
    // clean-up below still does.
    if (alGetError() != AL_NO_ERROR)
        state.SkipWithError("OpenAL Soft refused the voices");
    std::vector<float> sink;
    std::vector<float> block(size_t(kBlock) * 2);
    for (auto _ : state)
    {
        sink.clear();
        sink.reserve(size_t(kRate) * kSeconds * 2);
        LowPass filter;
        for (int done = 0; done < kRate * kSeconds; done += kBlock)
        {
            // 441,000 is not a multiple of 1,024: after 430 full blocks the last one has 680
            // frames.
            const int frames = std::min(kBlock, kRate * kSeconds - done);
            renderSamples(device, block.data(), frames);
            filter.Process(block.data(), frames);
            sink.insert(sink.end(), block.begin(), block.begin() + frames * 2);
        }
        benchmark::DoNotOptimize(sink.data());
    }
    // The order matters: a buffer still attached to a source cannot be deleted, and a device
    // cannot be closed while it has a context.
    alSourceStopv(kVoices, sources);
    alDeleteSources(kVoices, sources);
    alDeleteBuffers(kVoices, buffers);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
}

// The same voices, gains and filter, mixed by hand.
void BM_PlainLoopMix32VoicesWithFilter(benchmark::State& state)
{
    std::vector<std::vector<float>> sounds;
    for (int v = 0; v < kVoices; ++v)
        sounds.push_back(VoiceSamples(v));
    // Equal-power centre panning: each side gets 0.707 of the signal, so the two powers add up to
    // 1. With the half volume a sample reaches each side at about 0.354.
    const float side = std::sqrt(0.5f);
    std::vector<float> sink;
    for (auto _ : state)
    {
        sink.clear();
        sink.reserve(size_t(kRate) * kSeconds * 2);
        // Read positions and filter state live across the blocks of one iteration and start afresh
        // with the next.
        std::vector<size_t> positions(kVoices, 0);
        LowPass filter;
        std::vector<float> block(size_t(kBlock) * 2);
        for (int done = 0; done < kRate * kSeconds; done += kBlock)
        {
            const int frames = std::min(kBlock, kRate * kSeconds - done);
            // The voices are added into the block, which still holds the previous block's filtered
            // output.
            std::fill(block.begin(), block.end(), 0.0f);
            for (int v = 0; v < kVoices; ++v)
            {
                const std::vector<float>& sound = sounds[size_t(v)];
                size_t& at = positions[size_t(v)];
                for (int i = 0; i < frames; ++i)
                {
                    const float s = sound[at];
                    block[size_t(i) * 2] += s * 0.5f * side;
                    block[size_t(i) * 2 + 1] += s * 0.5f * side;
                    at = at + 1 == sound.size() ? 0 : at + 1;
                }
            }
            // Runs once on the finished sum, like a filter on the master, rather than once per
            // voice.
            filter.Process(block.data(), frames);
            sink.insert(sink.end(), block.begin(), block.begin() + frames * 2);
        }
        benchmark::DoNotOptimize(sink.data());
    }
}
}

// Real time is needed here because the kit mixes on its own thread, whose work the calling
// thread's CPU time would miss; the other two use it so that the figures compare.
BENCHMARK(BM_KitMix32VoicesWithFilter)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_OpenALSoftMix32VoicesWithFilter)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PlainLoopMix32VoicesWithFilter)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

BENCHMARK_MAIN();
