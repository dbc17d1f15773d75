// The kit's effects on a group's mix: what the filters cut, what a custom unit
// sees, what the spectrum reads.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Platform/AudioKit/AudioKit.h"

using namespace AudioKit;

namespace
{
// Plays generated sounds through a mixer whose output moves only when a test steps it, then
// measures the frames collected by the sink. The fixture selects the stepped sink, creates and
// initialises a system, and offers helpers for a looping sine and for the left side's level. Tests
// attach an effect to the master group, step a fixed number of frames and compare levels, spectrum
// bins or single samples with values worked out by hand.
const double kPi = 3.14159265358979323846;

class KitEffects : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The output settings are global and must be in place before the system is created;
        // TearDown puts the defaults back.
        OutputSettings settings;
        settings.kind = OutputKind::SteppedSink;
        SetOutputSettings(settings);
        ASSERT_EQ(System_Create(&m_System), OK);
        ASSERT_EQ(m_System->init(100, 0, nullptr), OK);
    }
    void TearDown() override
    {
        m_System->release();
        SetOutputSettings(OutputSettings());
    }

    // A looping mono float sine at 44100 Hz.
    Sound* Sine(double frequency, float amplitude)
    {
        CreateSoundExInfo info;
        // Length is in bytes: 44100 mono samples of 4 bytes, or one second. A whole-number
        // frequency completes whole cycles in that time, so its loop has no jump at the seam.
        info.length = 44100 * 4;
        info.numchannels = 1;
        info.defaultfrequency = 44100;
        info.format = SOUND_FORMAT_PCMFLOAT;
        Sound* sound = nullptr;
        EXPECT_EQ(m_System->createSound(nullptr, OPENUSER | MODE_2D, &info, &sound), OK);
        void* p1 = nullptr;
        uint32_t l1 = 0;
        // The lock covers the whole sound from offset 0, so it comes back as one region and the
        // second pointer is not asked for.
        EXPECT_EQ(sound->lock(0, info.length, &p1, nullptr, &l1, nullptr), OK);
        float* samples = static_cast<float*>(p1);
        for (int i = 0; i < 44100; ++i)
            samples[i] = amplitude * float(std::sin(2.0 * kPi * frequency * i / 44100.0));
        sound->unlock(p1, nullptr, l1, 0);
        sound->setMode(LOOP_NORMAL);
        return sound;
    }

    // The left side's level (RMS) over the last frames of the sink.
    double LeftLevel(size_t frames)
    {
        std::vector<float> out;
        m_System->getSinkFrames(&out, nullptr);
        double sum = 0.0;
        // Samples are interleaved left and right, so out holds size / 2 frames and the left one is
        // at i * 2. The frames asked for must not exceed those collected, or the unsigned start
        // would wrap.
        for (size_t i = out.size() / 2 - frames; i < out.size() / 2; ++i)
            sum += double(out[i * 2]) * double(out[i * 2]);
        return std::sqrt(sum / double(frames));
    }

    System* m_System = nullptr;
};

TEST_F(KitEffects, ALowPassAt1kHzCuts5kHzByAtLeast12dB)
{
    ChannelGroup* master = nullptr;
    m_System->getMasterChannelGroup(&master);
    Sound* sound = Sine(5000.0, 0.5f);
    Channel channel;
    m_System->playSound(-1, sound, false, &channel);
    m_System->stepOutput(8192);
    const double dry = LeftLevel(4096);

    DSP* lowPass = nullptr;
    ASSERT_EQ(m_System->createDSPByType(DSP_TYPE_LOWPASS, &lowPass), OK);
    lowPass->setParameter(0, 1000.0f);
    master->addDSP(lowPass);
    // Only the last 4096 of these 8192 frames are measured, which leaves out the filter's first
    // response.
    m_System->stepOutput(8192);
    // The spectrum of the master's output at the 5 kHz bin against the dry level.
    std::vector<float> spectrum(1024);
    ASSERT_EQ(master->getSpectrum(spectrum.data(), 1024, 0, 3), OK);
    const double filtered = LeftLevel(4096);
    const double cut = 20.0 * std::log10(dry / filtered);
    // 12 dB is a factor of about 4 in level.
    EXPECT_GE(cut, 12.0);
    // Bins are 44100 / 2048, about 21.5 Hz, apart, so 5000 Hz lies at 232.2 and rounds to bin 232.
    const size_t bin = size_t(5000.0 / (44100.0 / 2048.0) + 0.5);
    // The dry level is an RMS value; times the square root of 2 it becomes the sine's peak, which
    // is what a spectrum bin reads.
    EXPECT_LT(20.0 * std::log10(double(spectrum[bin]) / (dry * std::sqrt(2.0))), -12.0);

    // Bypassed, it passes the tone again.
    lowPass->setBypass(true);
    m_System->stepOutput(8192);
    EXPECT_NEAR(LeftLevel(4096), dry, dry * 1e-3);
}

TEST_F(KitEffects, TheSpectrumFindsASineOnItsBin)
{
    // Exactly 100 bin widths, about 2153.3 Hz, so the tone falls on a bin and not between two.
    Sound* sound = Sine(44100.0 / 2048.0 * 100.0, 1.0f);
    Channel channel;
    m_System->playSound(-1, sound, false, &channel);
    m_System->stepOutput(8192);
    // Filled with -1, below any real magnitude, so a bin left unwritten cannot become the peak.
    std::vector<float> spectrum(1024, -1.0f);
    ChannelGroup* master = nullptr;
    m_System->getMasterChannelGroup(&master);
    ASSERT_EQ(master->getSpectrum(spectrum.data(), 1024, 0, 0), OK);
    size_t peak = 0;
    for (size_t i = 1; i < spectrum.size(); ++i)
        if (spectrum[i] > spectrum[peak])
            peak = i;
    EXPECT_EQ(peak, 100u);
    // A full-scale mono sound played in the centre reaches each side at the square root of 0.5,
    // about 0.707.
    EXPECT_NEAR(spectrum[peak], std::sqrt(0.5), 0.01);
    // Only the sizes a transform takes, only channels that exist.
    EXPECT_EQ(master->getSpectrum(spectrum.data(), 1000, 0, 0), ERR_INVALID_PARAM);
    // The mix is stereo, so channels 0 and 1 exist and 2 is the first one refused.
    EXPECT_EQ(master->getSpectrum(spectrum.data(), 1024, 2, 0), ERR_INVALID_PARAM);
}

struct CustomState
{
    unsigned length = 0;
    int inChannels = 0;
    int calls = 0;
};

// A read callback that notes how it was called and writes silence. The user data must point to a
// live CustomState, because it is dereferenced unchecked. Output is interleaved, so length *
// inChannels samples are filled.
Result Silence(DSPState* state, float*, float* out, unsigned length, int inChannels, int)
{
    void* user = nullptr;
    state->instance->getUserData(&user);
    CustomState& seen = *static_cast<CustomState*>(user);
    seen.length = length;
    seen.inChannels = inChannels;
    seen.calls++;
    for (unsigned i = 0; i < length * unsigned(inChannels); ++i)
        out[i] = 0.0f;
    return OK;
}

TEST_F(KitEffects, ACustomUnitSeesWholeBlocksAndItsOutputCounts)
{
    CustomState seen;
    DSPDescription description;
    description.read = &Silence;
    description.userdata = &seen;
    DSP* unit = nullptr;
    ASSERT_EQ(m_System->createDSP(&description, &unit), OK);
    ChannelGroup* master = nullptr;
    m_System->getMasterChannelGroup(&master);
    master->addDSP(unit);
    Sound* sound = Sine(440.0, 0.5f);
    Channel channel;
    m_System->playSound(-1, sound, false, &channel);
    m_System->stepOutput(4096);
    // 4096 stepped frames in blocks of 1024 make 4 calls.
    EXPECT_EQ(seen.calls, 4);
    EXPECT_EQ(seen.length, 1024u);
    EXPECT_EQ(seen.inChannels, 2);
    // Exactly zero, although the sine is playing: the unit's output replaces the mix and its input
    // is not passed on.
    EXPECT_EQ(LeftLevel(4096), 0.0);
}

TEST_F(KitEffects, AnEchoRepeatsAfterItsDelay)
{
    CreateSoundExInfo info;
    // Four mono float frames, 16 bytes, of which the first is set to 1 as the click.
    info.length = 4 * 4;
    info.numchannels = 1;
    info.defaultfrequency = 44100;
    info.format = SOUND_FORMAT_PCMFLOAT;
    Sound* click = nullptr;
    m_System->createSound(nullptr, OPENUSER | MODE_2D, &info, &click);
    void* p1 = nullptr;
    uint32_t l1 = 0;
    click->lock(0, 16, &p1, nullptr, &l1, nullptr);
    static_cast<float*>(p1)[0] = 1.0f;
    click->unlock(p1, nullptr, l1, 0);
    DSP* echo = nullptr;
    m_System->createDSPByType(DSP_TYPE_ECHO, &echo);
    echo->setParameter(0, 10.0f); // 441 frames
    ChannelGroup* master = nullptr;
    m_System->getMasterChannelGroup(&master);
    master->addDSP(echo);
    Channel channel;
    m_System->playSound(-1, click, false, &channel);
    m_System->stepOutput(1024);
    std::vector<float> out;
    m_System->getSinkFrames(&out, nullptr);
    // The level of a centred mono click on each side, as for the sine above.
    const float side = std::sqrt(0.5f);
    EXPECT_FLOAT_EQ(out[0], side);
    // Frame 441 is 10 ms at 44100 Hz; the index is doubled because the frames are stereo.
    EXPECT_FLOAT_EQ(out[441 * 2], side);        // wet 1.0
    EXPECT_FLOAT_EQ(out[882 * 2], side * 0.5f); // decay 0.5
    // The frame just before the echo is silent, so the delay is exact and the click is not
    // smeared.
    EXPECT_EQ(out[440 * 2], 0.0f);
}
}
