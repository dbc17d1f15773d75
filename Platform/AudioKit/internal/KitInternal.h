// The kit's insides: what sounds, voices, groups, effect units and reverbs hold,
// and the system that mixes them. Everything here is guarded by the system's
// lock; the mixer takes it for one block at a time.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "Platform/AudioKit/AudioKit.h"

namespace AudioKit
{
const int kHistoryFrames = 16384;
const int kMaxOutputChannels = 2;
const int kMaxInputChannels = 8;

struct Sound::Data
{
    uint32_t mode = 0;
    SoundType type = SOUND_TYPE_UNKNOWN;
    SoundFormat format = SOUND_FORMAT_PCMFLOAT;
    int channels = 1;
    int bits = 32;
    float frequency = 44100.0f;
    uint32_t frames = 0;
    std::vector<uint8_t> samples; // interleaved, in format
    void* userData = nullptr;
    SoundPCMReadCallback pcmRead = nullptr;
    SoundPCMSetPosCallback pcmSetPos = nullptr;
    bool userStream = false;       // samples are pulled through pcmRead while playing
    std::vector<float> pullBuffer; // user stream: the frames pulled and not yet played
    size_t pullStart = 0;
    int playCount = 0; // voices playing it
    bool released = false;
};

// A frame of the sound as floats, one per channel.
void ReadSoundFrame(const Sound::Data& sound, uint32_t frame, float* out);
// count frames from start as floats, interleaved (the frames must exist).
void ConvertSoundFrames(const Sound::Data& sound, uint32_t start, uint32_t count, float* out);
// Stereo frames of mono (or stereo) input: each value x gain x its side's weight.
void PanMonoFrames(const float* in, unsigned count, float gain, float left, float right, float* out);
void PanStereoFrames(const float* in, unsigned count, float gain, float left, float right, float* out);
void AddSamples(float* out, const float* in, size_t count);
void AddScaledSamples(float* out, const float* in, size_t count, float scale);
void ScaleSamples(float* samples, size_t count, float scale);
int BytesPerSample(SoundFormat format);

// Decodes an encoded file (WAV, AIFF, MP3 through libsndfile, Ogg Vorbis,
// tracker modules) into the sound's samples. Raw data takes the info's format.
Result DecodeSound(const uint8_t* bytes, size_t size, uint32_t mode, const CreateSoundExInfo* info, Sound::Data& sound);

// The state of a reverb tail: the room reverb unit's, and the send bus of the 3D reverbs.
struct ReverbBus
{
    std::vector<float> comb[8];
    size_t combPosition[8] = {};
    float combFilter[8] = {};
    std::vector<float> allpass[4];
    size_t allpassPosition[4] = {};
};
struct DSP::Data
{
    DSPType type = DSP_TYPE_UNKNOWN;
    DSPDescription description;
    DSPState state;
    void* userData = nullptr;
    bool bypass = false;
    bool active = true;
    float parameters[16] = {};
    ChannelGroup* group = nullptr; // the group whose chain holds it
    // Effect state.
    double biquad[kMaxInputChannels][4] = {};
    float biquadCoefficients[5] = {};
    float coefficientsFor[3] = {-1.0f, -1.0f, -1.0f};
    int coefficientsRate = 0;
    std::vector<float> delayLine; // echo and chorus, interleaved
    size_t delayPosition = 0;
    double phase = 0.0;
    ReverbBus reverb;
    bool playing = false; // played by a voice as its source
};

// Processes one block in place of out (frames x channels, interleaved).
void ProcessBuiltinDSP(DSP::Data& dsp, const float* in, float* out, unsigned frames, int channels, int rate);
void SetBuiltinDefaults(DSP::Data& dsp);
void ProcessReverbBus(ReverbBus& bus, const ReverbProperties& properties, const float* in, float* out, unsigned frames,
                      int channels, int rate);

struct History
{
    std::vector<float> frames; // kHistoryFrames x channels
    size_t position = 0;
    int channels = 0;
    void Write(const float* block, unsigned count, int blockChannels);
    // count newest frames of one channel, oldest first; false when out of range.
    bool Read(float* data, int count, int channel) const;
};

struct ChannelGroup::Data
{
    std::string name;
    ChannelGroup* parent = nullptr;
    std::vector<ChannelGroup*> children;
    std::vector<DSP*> dsps; // in processing order
    float volume = 1.0f;
    bool mute = false;
    bool paused = false;
    bool master = false;
    History history;
};

struct Voice
{
    uint32_t generation = 1;
    bool used = false;
    Sound* sound = nullptr;
    DSP* dsp = nullptr;
    ChannelGroup* group = nullptr;
    double position = 0.0; // frames into the sound
    float frequency = 44100.0f;
    float volume = 1.0f;
    float pan = 0.0f;
    bool mute = false;
    bool paused = false;
    int priority = 128;
    uint32_t mode = 0;
    uint64_t startClock = 0;
    uint64_t endClock = 0;
    void* userData = nullptr;
    Vector position3D, velocity3D, coneOrientation;
    float minDistance = 1.0f, maxDistance = 10000.0f;
    float coneInside = 360.0f, coneOutside = 360.0f, coneOutsideVolume = 1.0f;
    float panLevel = 1.0f;
    float spread = 0.0f;
    float dopplerLevel = 1.0f;
    int reverbRoom = 0;
    // A voice keeps its latest output only from the first time it is asked for
    // it: recording every voice's blocks costs the mixer more than the mixing.
    History history;
    bool historyWatched = false;
    void WatchHistory(int outputChannels)
    {
        if (historyWatched)
            return;
        historyWatched = true;
        history.channels = outputChannels;
        history.frames.assign(size_t(kHistoryFrames) * size_t(outputChannels), 0.0f);
        history.position = 0;
    }
    bool pcmPositionPending = false;
};

struct Reverb::Data
{
    bool active = true;
    Vector position;
    float minDistance = 0.0f, maxDistance = 0.0f;
    ReverbProperties properties;
};

struct RecordDriver
{
    std::string name;
    bool fromFile = false;
    int sdlIndex = -1;
    // While recording:
    Sound* sound = nullptr;
    bool loop = false;
    bool recording = false;
    uint32_t position = 0;
    uint64_t startClock = 0;
    uint64_t framesWritten = 0;
    std::vector<int16_t> fileSamples; // the file's first channel
    int fileRate = 0;
    uint32_t sdlDevice = 0;
    std::vector<float> captured; // from the SDL capture thread, under captureLock
    std::mutex captureLock;
};

struct System::Data
{
    System* owner = nullptr;
    std::recursive_mutex lock;
    bool initialized = false;
    OutputSettings settings;
    OutputType outputType = OUTPUTTYPE_AUTODETECT;
    int speakerMode = 2;
    unsigned bufferLength = 1024;
    int bufferCount = 4;
    int rate = 44100;
    int outputChannels = 2;
    int maxInputChannels = kMaxInputChannels;
    float dopplerScale = 1.0f, distanceFactor = 1.0f, rolloffScale = 1.0f;
    Vector listenerPosition, listenerVelocity, listenerForward{0.0f, 0.0f, 1.0f}, listenerUp{0.0f, 1.0f, 0.0f};
    SystemCallback callback = nullptr;
    RolloffCallback rolloff = nullptr;
    ChannelGroup* master = nullptr;
    std::vector<ChannelGroup*> groups;
    std::vector<Sound*> sounds;
    std::vector<DSP*> dsps;
    std::vector<Reverb*> reverbs;
    std::vector<Voice> voices;
    std::vector<std::unique_ptr<RecordDriver>> recordDrivers;
    bool recordDriversBuilt = false;
    std::atomic<uint64_t> clock{0};
    ReverbBus reverbBus;

    // Mixer thread.
    std::thread mixer;
    std::mutex wakeLock;
    std::condition_variable wake;
    std::condition_variable done;
    bool stopMixer = false;
    uint64_t stepRequest = 0; // SteppedSink: frames asked for and not yet mixed
    uint32_t sdlDevice = 0;
    std::vector<float> sink;
    void* sinkFile = nullptr;
    std::vector<double> blockTimes; // ring of the latest mix durations
    size_t blockTimesNext = 0;

    // Mix scratch.
    std::vector<float> scratchVoice, scratchGroup, scratchSend, scratchReverb, scratchConvert;
    // This block's 3D reverb (chosen before the voices mix) and its weight; the
    // voices fill the send bus only when there is one.
    const Reverb* blockReverb = nullptr;
    float blockReverbWeight = 0.0f;
    std::vector<std::vector<float>> groupBuffers;

    void MixBlock(float* out, unsigned frames);
    void MixGroup(ChannelGroup* group, float* out, unsigned frames, int depth);
    void MixVoice(Voice& voice, uint32_t index, float* out, float* send, unsigned frames);
    void RecordBlock(unsigned frames);
    void StartMixer();
    void StopMixer();
    Voice* Find(uint32_t handle);
    void FreeVoice(Voice& voice);
    void BuildRecordDrivers();
};

// Output back ends.
bool OpenSDLOutput(System::Data& data);
void CloseSDLOutput(System::Data& data);
void QueueSDLOutput(System::Data& data, const float* frames, unsigned count);
int CountSDLOutputDevices();
void OpenSinkFile(System::Data& data);
void WriteSinkFile(System::Data& data, const float* frames, unsigned count);
void CloseSinkFile(System::Data& data);
bool LoadMicrophoneFile(const std::string& path, std::vector<int16_t>& samples, int& rate);
void ListSDLCaptureDevices(std::vector<std::string>& names);
bool OpenSDLCapture(RecordDriver& driver, int rate);
void CloseSDLCapture(RecordDriver& driver);

// Spectrum magnitudes of count bins from 2 x count samples (FFTW).
bool ComputeSpectrum(const float* samples, int count, int window, float* out);
}
