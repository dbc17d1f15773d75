// The kit's mixer on a stepped sink: what a voice puts out, where a delayed start
// lands, how groups scale, how a reader feeds a stream, and recording from a file.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sndfile.h>
#include <unistd.h>
#include <string>
#include <vector>
#include "Platform/AudioKit/AudioKit.h"

using namespace AudioKit;

namespace
{
// Checks the audio kit without a sound device. The fixture chooses a stepped sink before it
// creates the system, so frames are mixed when a test calls stepOutput and are then read back as
// interleaved left and right floats. Most expected values are worked out in the tests from the
// 16-bit samples, so a change in gain, pan or interpolation shows up as a number. The recording
// fixture adds a WAV file that stands in for a microphone; its path has to be known before the
// base SetUp runs, because the settings copy it there.
class KitMixer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OutputSettings settings;
        settings.kind = OutputKind::SteppedSink;
        // Empty for the plain mixer tests; KitRecording fills it in before it calls this SetUp.
        settings.microphoneFile = m_Microphone;
        SetOutputSettings(settings);
        ASSERT_EQ(System_Create(&m_System), OK);
        ASSERT_EQ(m_System->init(100, 0, nullptr), OK);
    }
    void TearDown() override
    {
        m_System->release();
        // The settings are not part of the system object, so they are put back to their defaults
        // here, or the next test would inherit the sink and the microphone path.
        SetOutputSettings(OutputSettings());
    }

    // A mono 16-bit sound of these samples at 44100 Hz.
    Sound* MakeSound(const std::vector<int16_t>& samples, uint32_t mode = MODE_2D)
    {
        CreateSoundExInfo info;
        // The length is in bytes: four 16-bit samples give 8.
        info.length = unsigned(samples.size() * 2);
        info.numchannels = 1;
        info.defaultfrequency = 44100;
        info.format = SOUND_FORMAT_PCM16;
        Sound* sound = nullptr;
        // EXPECT and not ASSERT, because a fatal googletest assertion can only be used in a
        // function that returns void.
        EXPECT_EQ(m_System->createSound(nullptr, OPENUSER | mode, &info, &sound), OK);
        void* p1 = nullptr;
        void* p2 = nullptr;
        uint32_t l1 = 0, l2 = 0;
        EXPECT_EQ(sound->lock(0, info.length, &p1, &p2, &l1, &l2), OK);
        // A lock from offset 0 over the whole length does not wrap, so the first part takes all
        // the samples and the second stays unused.
        std::memcpy(p1, samples.data(), l1);
        sound->unlock(p1, p2, l1, l2);
        return sound;
    }

    std::vector<float> Sink()
    {
        // Frame i lies at index 2 * i for the left side and 2 * i + 1 for the right.
        std::vector<float> frames;
        int channels = 0;
        m_System->getSinkFrames(&frames, &channels);
        EXPECT_EQ(channels, 2);
        return frames;
    }

    System* m_System = nullptr;
    std::string m_Microphone;
};

TEST_F(KitMixer, AMonoVoiceReachesBothSidesAtEqualPower)
{
    Sound* sound = MakeSound({16384, -16384, 8192, 0});
    Channel channel;
    ASSERT_EQ(m_System->playSound(-1, sound, false, &channel), OK);
    ASSERT_EQ(m_System->stepOutput(8), OK);
    const std::vector<float> out = Sink();
    ASSERT_EQ(out.size(), 16u);
    // Each side gets the square root of one half, so the two powers add up to that of the source:
    // 16384 / 32768 = 0.5 becomes about 0.3536 per side, and 0.125 + 0.125 = 0.5 squared.
    const float side = std::sqrt(0.5f);
    const float expected[4] = {0.5f, -0.5f, 0.25f, 0.0f};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(out[size_t(i) * 2], expected[i] * side) << i;
        EXPECT_FLOAT_EQ(out[size_t(i) * 2 + 1], expected[i] * side) << i;
    }
    // The sound ended: the voice is gone, and its handle says so.
    bool playing = true;
    EXPECT_EQ(channel.isPlaying(&playing), ERR_INVALID_HANDLE);
    EXPECT_FALSE(playing);
    // Index 8 is the left side of frame 4, the first frame after the four samples.
    EXPECT_EQ(out[8], 0.0f);
}

TEST_F(KitMixer, ADelayedStartLandsOnItsSample)
{
    Sound* sound = MakeSound(std::vector<int16_t>(100, 16384));
    // The starts lie on both sides of 1024 and well past it, so a start rounded to a multiple of
    // 1024 would fail.
    for (uint64_t start : {uint64_t(0), uint64_t(1), uint64_t(1023), uint64_t(1024), uint64_t(2500)})
    {
        // With the old frames gone, frame 0 of the sink is the frame at the clock value read next,
        // and the index found below can be compared with the delay directly.
        m_System->clearSinkFrames();
        uint32_t high = 0, low = 0;
        m_System->getDSPClock(&high, &low);
        const uint64_t now = (uint64_t(high) << 32) | low;
        Channel channel;
        // Played paused, so that the delay is in place before a frame of the voice can be mixed.
        ASSERT_EQ(m_System->playSound(-1, sound, true, &channel), OK);
        // The delay is an absolute clock value, split into two 32-bit halves. The sum is made in
        // 64 bits first, so a carry out of the low half reaches the high one.
        ASSERT_EQ(channel.setDelay(DELAYTYPE_DSPCLOCK_START, uint32_t((now + start) >> 32), uint32_t(now + start)), OK);
        ASSERT_EQ(channel.setPaused(false), OK);
        ASSERT_EQ(m_System->stepOutput(4096), OK);
        const std::vector<float> out = Sink();
        // If the output stays silent, this keeps the value 8192, which matches none of the starts.
        size_t first = out.size();
        for (size_t i = 0; i < out.size(); i += 2)
            if (out[i] != 0.0f)
            {
                first = i / 2;
                break;
            }
        EXPECT_EQ(first, start) << "start " << start;
        channel.stop();
    }
}

TEST_F(KitMixer, GroupsScaleWhatRunsThroughThem)
{
    ChannelGroup* outer = nullptr;
    ChannelGroup* inner = nullptr;
    ASSERT_EQ(m_System->createChannelGroup("outer", &outer), OK);
    ASSERT_EQ(m_System->createChannelGroup("inner", &inner), OK);
    ASSERT_EQ(outer->addGroup(inner), OK);
    EXPECT_EQ(inner->addGroup(outer), ERR_INVALID_PARAM); // no loops
    outer->setVolume(0.5f);
    inner->setVolume(0.5f);
    Sound* sound = MakeSound(std::vector<int16_t>(64, 16384));
    Channel channel;
    ASSERT_EQ(m_System->playSound(-1, sound, true, &channel), OK);
    // The voice joins the group while paused, so its first frame already passes through both
    // groups.
    channel.setChannelGroup(inner);
    channel.setPaused(false);
    m_System->stepOutput(16);
    const std::vector<float> out = Sink();
    // The group volumes multiply: 0.5 * 0.5 = 0.25, and 0.5 * 0.7071 * 0.25 gives about 0.0884.
    EXPECT_FLOAT_EQ(out[0], 0.5f * std::sqrt(0.5f) * 0.25f);
}

struct ReaderState
{
    int calls = 0;
    unsigned largest = 0;
};
// The reader is a plain function without an argument for user data, so its counts live in a global
// that the test resets before use.
ReaderState g_Reader;

Result ConstantReader(Sound*, void* data, unsigned bytes)
{
    g_Reader.calls++;
    g_Reader.largest = std::max(g_Reader.largest, bytes);
    float* out = static_cast<float*>(data);
    // The request is in bytes and a float sample takes four. A constant value makes the output
    // independent of how the mixer splits its requests.
    for (unsigned i = 0; i < bytes / 4; ++i)
        out[i] = 0.25f;
    return OK;
}

TEST_F(KitMixer, AStreamPullsFromItsReaderWhilePlaying)
{
    g_Reader = ReaderState();
    CreateSoundExInfo info;
    info.length = 44100 * 4;
    info.numchannels = 1;
    info.defaultfrequency = 44100;
    info.format = SOUND_FORMAT_PCMFLOAT;
    info.pcmreadcallback = &ConstantReader;
    Sound* sound = nullptr;
    ASSERT_EQ(m_System->createSound("stream", OPENUSER | CREATESTREAM | MODE_2D, &info, &sound), OK);
    // Creating the stream does not call the reader; the first request comes once the voice is
    // mixed.
    EXPECT_EQ(g_Reader.calls, 0);
    // A stream's samples cannot be locked.
    void* p1 = nullptr;
    uint32_t l1 = 0;
    EXPECT_EQ(sound->lock(0, 4, &p1, nullptr, &l1, nullptr), ERR_INVALID_PARAM);
    Channel channel;
    ASSERT_EQ(m_System->playSound(-1, sound, false, &channel), OK);
    // The stream holds 44100 frames, so 3000 stay clear of its end and each output value must be
    // the reader's constant.
    m_System->stepOutput(3000);
    EXPECT_GT(g_Reader.calls, 0);
    const std::vector<float> out = Sink();
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_FLOAT_EQ(out[i], 0.25f * std::sqrt(0.5f)) << i;
}

TEST_F(KitMixer, LocksWrapPastTheEnd)
{
    Sound* sound = MakeSound({1, 2, 3, 4});
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t l1 = 0, l2 = 0;
    // Offsets and lengths are in bytes. The sound has 8, so 6 bytes from offset 4 give samples 3
    // and 4 in the first part, and the remaining 2 bytes wrap to sample 1.
    ASSERT_EQ(sound->lock(4, 6, &p1, &p2, &l1, &l2), OK);
    EXPECT_EQ(l1, 4u);
    EXPECT_EQ(l2, 2u);
    EXPECT_EQ(static_cast<int16_t*>(p1)[0], 3);
    EXPECT_EQ(static_cast<int16_t*>(p2)[0], 1);
    sound->unlock(p1, p2, l1, l2);
    // An offset equal to the length is already outside; it does not wrap to 0.
    EXPECT_EQ(sound->lock(8, 2, &p1, &p2, &l1, &l2), ERR_INVALID_PARAM);
}

TEST(KitResults, TextsCoverEveryCode)
{
    EXPECT_STREQ(ResultText(OK), "No errors.");
    EXPECT_STREQ(ResultText(96), "Unknown error.");
    EXPECT_STREQ(ResultText(-1), "Unknown error.");
    // A code added without a text of its own fails here. The check of 96 above also means that
    // kLastResultCode has to stay below 96.
    for (int code = 1; code <= kLastResultCode; ++code)
        EXPECT_STRNE(ResultText(code), "Unknown error.") << code;
}

TEST(KitReverb, PresetsAreTheStandardEnvironments)
{
    EXPECT_EQ(ReverbPreset(0).Room, -10000);
    EXPECT_EQ(ReverbPreset(1).Room, -1000);
    EXPECT_EQ(ReverbPreset(1).RoomHF, -100);
    EXPECT_FLOAT_EQ(ReverbPreset(1).DecayTime, 1.49f);
    EXPECT_EQ(ReverbPreset(1).Reflections, -2602);
    EXPECT_EQ(ReverbPreset(1).Reverb, 200);
    // Checking a far index as well as the first two catches a row that is missing or out of place
    // in between.
    EXPECT_FLOAT_EQ(ReverbPreset(26).DecayTime, 7.56f); // psychotic
}

class KitRecording : public KitMixer
{
protected:
    void SetUp() override
    {
        m_Microphone = ::testing::TempDir() + std::to_string(getpid()) + "-kit-microphone.wav";
        SF_INFO info = {};
        info.samplerate = 8000;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open(m_Microphone.c_str(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr);
        m_Samples.resize(16000);
        // 37 is odd, so the products stay distinct modulo 65536 and no two of the 16000 samples
        // are equal; a recording shifted by one sample cannot match. Sample 0 is -32768, sample 1
        // is -32731, and the ramp first wraps at sample 1772, to -32740.
        for (size_t i = 0; i < m_Samples.size(); ++i)
            m_Samples[i] = int16_t((int(i) * 37) % 65536 - 32768);
        sf_writef_short(file, m_Samples.data(), sf_count_t(m_Samples.size()));
        sf_close(file);
        KitMixer::SetUp();
    }
    void TearDown() override
    {
        // The system is released before the file it records from is deleted.
        KitMixer::TearDown();
        std::remove(m_Microphone.c_str());
    }
    std::vector<int16_t> m_Samples;
};

TEST_F(KitRecording, AFileMicrophoneFillsTheSoundAsTheClockRuns)
{
    int drivers = 0;
    ASSERT_EQ(m_System->getRecordNumDrivers(&drivers), OK);
    ASSERT_EQ(drivers, 1);
    CreateSoundExInfo info;
    info.length = 16000 * 2;
    info.numchannels = 1;
    info.defaultfrequency = 8000;
    info.format = SOUND_FORMAT_PCM16;
    Sound* sound = nullptr;
    ASSERT_EQ(m_System->createSound(nullptr, OPENUSER | SOFTWARE | MODE_2D, &info, &sound), OK);
    ASSERT_EQ(m_System->recordStart(0, sound, false), OK);
    // 44100 output frames are one second, in which a microphone at 8000 Hz delivers 8000 samples.
    // The position below counts samples, not bytes.
    m_System->stepOutput(44100);
    uint32_t position = 0;
    m_System->getRecordPosition(0, &position);
    EXPECT_EQ(position, 8000u);
    bool recording = false;
    m_System->isRecording(0, &recording);
    EXPECT_TRUE(recording);
    m_System->stepOutput(44100);
    m_System->isRecording(0, &recording);
    EXPECT_FALSE(recording); // full, and not looping
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t l1 = 0, l2 = 0;
    ASSERT_EQ(sound->lock(0, 32000, &p1, &p2, &l1, &l2), OK);
    ASSERT_EQ(l1, 32000u);
    EXPECT_EQ(std::memcmp(p1, m_Samples.data(), 32000), 0);
    sound->unlock(p1, p2, l1, l2);
}

// Whole-frame voices are mixed in runs up to the sound's end, others frame by
// frame; both against values computed here, across the loop point and blocks.
TEST_F(KitMixer, LoopingVoicesAcrossBlocksAndTheLoopPoint)
{
    struct Case
    {
        float frequency, volume, pan;
    };
    // The frequencies advance the source by 1, 1, 0.5 and 0.75 samples per output frame, steps a
    // double holds exactly, so the position summed below gathers no rounding error. A pan of -1
    // gives the left side 1 and the right side 0.
    const Case cases[] = {{44100.0f, 0.7f, 0.3f}, {44100.0f, 1.0f, -1.0f}, {22050.0f, 0.5f, 0.0f}, {33075.0f, 0.9f, 0.5f}};
    std::vector<int16_t> samples(1500);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t((int(i) * 97) % 60000 - 30000);
    for (const Case& c : cases)
    {
        m_System->clearSinkFrames();
        Sound* sound = MakeSound(samples, MODE_2D | LOOP_NORMAL);
        Channel channel;
        ASSERT_EQ(m_System->playSound(-1, sound, true, &channel), OK);
        channel.setFrequency(c.frequency);
        channel.setVolume(c.volume);
        channel.setPan(c.pan);
        channel.setPaused(false);
        // 3500 frames pass the end of the 1500 samples twice at step 1 and once at the slower
        // steps.
        ASSERT_EQ(m_System->stepOutput(3500), OK);
        const std::vector<float> out = Sink();
        ASSERT_EQ(out.size(), 7000u);
        const float left = std::sqrt(0.5f * (1.0f - c.pan));
        const float right = std::sqrt(0.5f * (1.0f + c.pan));
        const double step = double(c.frequency) / 44100.0;
        double position = 0.0;
        for (size_t k = 0; k < 3500; ++k)
        {
            const size_t at = size_t(position);
            const float fraction = float(position - double(at));
            // Linear interpolation: at step 0.5, frame 1 lies halfway between samples 0 and 1,
            // -30000 and -29903, giving -29951.5 / 32768. After the last sample the neighbour is
            // sample 0.
            float value = float(samples[at]) / 32768.0f;
            if (fraction != 0.0f)
                value += (float(samples[(at + 1) % samples.size()]) / 32768.0f - value) * fraction;
            // The comparison is exact, so the order of the float multiplications matters: sample,
            // then volume, then side gain.
            ASSERT_EQ(out[k * 2], value * c.volume * left) << "frame " << k << " at " << c.frequency;
            ASSERT_EQ(out[k * 2 + 1], value * c.volume * right) << "frame " << k << " at " << c.frequency;
            position += step;
            if (position >= double(samples.size()))
                position = std::fmod(position, double(samples.size()));
        }
        // A looping voice does not end by itself and would be mixed into the next case's frames.
        channel.stop();
        sound->release();
    }
}

// A voice's latest output is kept from the first time it is asked for: zeros
// then, and the voice's own frames after the next blocks.
TEST_F(KitMixer, WaveDataIsKeptOnceAsked)
{
    std::vector<int16_t> samples(4096);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(i * 8);
    Sound* sound = MakeSound(samples);
    Channel channel;
    ASSERT_EQ(m_System->playSound(-1, sound, false, &channel), OK);
    ASSERT_EQ(m_System->stepOutput(1024), OK);
    // Filled with ones, so the zeros expected below must have been written by the call.
    std::vector<float> wave(4, 1.0f);
    ASSERT_EQ(channel.getWaveData(wave.data(), 4, 0), OK);
    EXPECT_EQ(wave, std::vector<float>(4, 0.0f));
    ASSERT_EQ(m_System->stepOutput(1024), OK);
    ASSERT_EQ(channel.getWaveData(wave.data(), 4, 1), OK);
    const float side = std::sqrt(0.5f);
    // After 2048 frames the latest four are 2044 to 2047. Sample 2044 is 16352, so the first value
    // is about 0.499 * 0.7071 = 0.353.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(wave[size_t(i)], float(samples[size_t(2044 + i)]) / 32768.0f * 1.0f * side) << i;
    EXPECT_EQ(channel.getWaveData(wave.data(), 4, 2), ERR_INVALID_PARAM);
}
}
