// The audio module inside the engine: scripts drive it through NorvaEngine.dll
// while the output is a stepped sink and the microphone a WAV file; native
// tables check the rolloff, the download types and the filters' parameters.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sndfile.h>
#include <unistd.h>
#include <string>
#include <vector>
#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioDownload.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ObjectModelServices.h"
#include "Runtime/Objects/ModuleInterfaces.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelHost.h"
#include "Runtime/Serialization/BinaryReadTransfer.h"
#include "Runtime/Serialization/BinaryWriteTransfer.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Runs audio scenarios against an output that moves only when it is stepped, so what lands in the
// sink can be compared sample by sample. The environment writes the microphone file, installs the
// output settings and then starts the host, in that order, because the audio system comes up with
// the host. Scenarios step the kit, update the audio manager and read the sink through the
// internal calls below. The native tests produce their own objects, but several still use the
// running audio module and the microphone file, so they depend on the same environment.
std::optional<LogCapture> gLog;
// Path of the microphone recording. The environment sets and finally deletes it; the clip layout
// tests also use the file as their sound data.
std::string gMicrophone;

// Dereferences the kit system, so it may be called only while the audio manager has one running.
AudioKit::System& Kit() { return *GetAudioManager().GetKitSystem(); }

// The count has to be non-negative: the cast would turn -1 into 4294967295 frames.
void AudioTestNative_Step(int frames) { Kit().stepOutput(uint32_t(frames)); }
void AudioTestNative_Update() { GetIAudio()->Update(); }
void AudioTestNative_ClearSink() { Kit().clearSinkFrames(); }
int64_t AudioTestNative_Clock() { return int64_t(GetKitDSPClock(&Kit())); }

// Copies the sink into a new managed float array. Channels stay interleaved, so the length is
// frames times channels: 100 stereo frames give 200 elements.
ScriptingArrayPtr AudioTestNative_Sink()
{
    std::vector<float> frames;
    Kit().getSinkFrames(&frames, nullptr);
    ScriptingArrayPtr array =
        CreateScriptingArray(GetScriptingManager().GetCommonClasses().floatSingle, sizeof(float), int(frames.size()));
    // An empty sink returns an empty array; the guard avoids asking for the address of an element
    // 0 that does not exist.
    if (!frames.empty())
        std::memcpy(GetScriptingArrayElementAddressSized(array, 0, sizeof(float)), frames.data(), frames.size() * sizeof(float));
    return array;
}

void AudioTestNative_DestroyNow(ScriptingObjectPtr target)
{
    GetComponentServices().destroyObjectHighLevel(ScriptingObjectToObject(target, kClassObject), true);
}

void AudioTestNative_SaveSink(ICallString path)
{
    std::vector<float> frames;
    int channels = 0;
    Kit().getSinkFrames(&frames, &channels);
    SF_INFO info = {};
    // libsndfile needs the rate, the channel count and the format filled in before it can open a
    // file for writing. Float samples keep the sink's values unrounded.
    info.samplerate = GetAudioManager().GetOutputSampleRate();
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.ToUTF8().c_str(), SFM_WRITE, &info);
    // A path that cannot be opened leaves no file and tells the script nothing, so a later reader
    // of the file is the first to notice.
    if (file == nullptr)
        return;
    // sf_writef_float counts frames, not samples, hence the division: 2000 samples in 2 channels
    // are 1000 frames.
    sf_writef_float(file, frames.data(), sf_count_t(frames.size() / size_t(channels)));
    sf_close(file);
}

// The groups above the source's dry group up to the manager's, named: "Wet Group/FX_UseVol",
// or the manager group alone when the dry group hangs below it directly.
ScriptingStringPtr AudioTestNative_Route(ScriptingObjectPtr target)
{
    AudioSource* source = static_cast<AudioSource*>(ScriptingObjectToObject(target, kClassAudioSource));
    AudioManager& manager = GetAudioManager();
    // Pairs each group the route can pass through with its label. Without a source the last entry
    // is null, which can never match because a null parent ends the walk below.
    const std::pair<AudioKit::ChannelGroup*, const char*> named[] = {
        {manager.GetChannelGroupFXUseVolume(), "FX_UseVol"},
        {manager.GetChannelGroupFXIgnoreVolume(), "FX_IgnoreVol"},
        {manager.GetChannelGroupNoFXUseVolume(), "NoFX_UseVol"},
        {manager.GetChannelGroupNoFXIgnoreVolume(), "NoFX_IgnoreVol"},
        {source != nullptr ? source->GetWetGroup() : nullptr, "Wet Group"},
    };
    std::string route;
    AudioKit::ChannelGroup* group = source != nullptr ? source->GetDryGroup() : nullptr;
    // Two steps are enough: the first finds the parent of the dry group, the second the parent of
    // the wet group if the route goes through it.
    for (int depth = 0; group != nullptr && depth < 2; ++depth)
    {
        AudioKit::ChannelGroup* parent = nullptr;
        if (group->getParentGroup(&parent) != AudioKit::OK || parent == nullptr)
            break;
        // A parent that is not in the table shows as "?", so an unexpected group is visible in the
        // route instead of being dropped.
        const char* name = "?";
        for (const auto& [candidate, text] : named)
            if (candidate == parent)
                name = text;
        route += (route.empty() ? "" : "/") + std::string(name);
        // The walk goes on only from the wet group. A dry group directly under the NoFX group
        // gives "NoFX_UseVol" and stops there, so nothing above the manager's groups is ever
        // listed.
        group = parent == source->GetWetGroup() ? parent : nullptr;
    }
    return CreateScriptingStringFromStdString(route);
}

bool AudioTestNative_FilterActive(ScriptingObjectPtr target)
{
    AudioFilter* filter = static_cast<AudioFilter*>(ScriptingObjectToObject(target, kClassAudioFilter));
    bool active = false;
    // A missing filter, a filter without a DSP and a failed query all count as inactive. A
    // scenario that expects false therefore cannot tell these cases apart.
    return filter != nullptr && filter->GetDSP() != nullptr && filter->GetDSP()->getActive(&active) == AudioKit::OK && active;
}

const InternalCallEntry kTestCalls[] = {
    NORVA_BINDING("NorvaEngine.Tests.AudioTestNative::Step", AudioTestNative_Step),
    NORVA_BINDING("NorvaEngine.Tests.AudioTestNative::Update", AudioTestNative_Update),
    NORVA_BINDING("NorvaEngine.Tests.AudioTestNative::ClearSink", AudioTestNative_ClearSink),
    NORVA_BINDING("NorvaEngine.Tests.AudioTestNative::Sink", AudioTestNative_Sink),
    NORVA_BINDING("NorvaEngine.Tests.AudioTestNative::Clock", AudioTestNative_Clock),
    NORVA_BINDING("NorvaEngine.Tests.AudioTestNative::DestroyNow", AudioTestNative_DestroyNow),
    NORVA_BINDING("NorvaEngine.Tests.AudioTestNative::SaveSink", AudioTestNative_SaveSink),
    NORVA_BINDING("NorvaEngine.Tests.AudioTestNative::Route", AudioTestNative_Route),
    NORVA_BINDING("NorvaEngine.Tests.AudioTestNative::FilterActive", AudioTestNative_FilterActive),
};
// Names the audio module as a dependency of the test calls, which use its manager and interface.
const char* const kDependencies[] = {"audio"};
const ModuleDescription kTestCallsModule = {
    .name = "audio-model-tests",
    .dependencies = kDependencies,
    .internalCalls = kTestCalls,
};

// Per process: CTest runs each test of this program in a process of its own, side by side.
std::string ScratchFile(const char* name) { return ::testing::TempDir() + std::to_string(getpid()) + "-" + name; }

// The microphone: 2 s at 8000 Hz of the samples AudioScenarios.MicrophoneSample gives.
void WriteMicrophoneFile(const std::string& path)
{
    // Mono 16-bit PCM holds the generated integers exactly, so a recording can be compared without
    // tolerance.
    SF_INFO info = {};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    // A failed ASSERT leaves only this helper, not the caller, so SetUp would carry on after the
    // failure is recorded.
    ASSERT_NE(file, nullptr);
    std::vector<int16_t> samples(16000);
    // A sawtooth that climbs by 37 and wraps: sample 0 is -32768, sample 1 is -32731, sample 1771
    // is 32759 and sample 1772 falls back to -32740. The largest product, 15999 * 37, fits easily
    // in an int. Any change here has to be made in the managed formula as well.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t((int(i) * 37) % 65536 - 32768);
    sf_writef_short(file, samples.data(), sf_count_t(samples.size()));
    sf_close(file);
}

class AudioModelEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        gLog.emplace();
        gMicrophone = ScratchFile("audio-model-microphone.wav");
        WriteMicrophoneFile(gMicrophone);
        AudioKit::OutputSettings settings;
        settings.kind = AudioKit::OutputKind::SteppedSink;
        settings.microphoneFile = gMicrophone;
        // The settings must be in place before the host starts, or the audio system would come up
        // without the stepped sink and the microphone file.
        AudioKit::SetOutputSettings(settings);
        std::string error;
        ASSERT_TRUE(StartObjectModelHost(NORVA_AUDIO_MANAGED_DIR, "AudioScenarios", error)) << error;
        // The host can start without a usable output, so the running system is checked separately;
        // Kit() relies on it.
        ASSERT_TRUE(GetAudioManager().HasRunningSystem());
        gLog->Clear();
    }
    void TearDown() override
    {
        StopObjectModelHost();
        // The settings are global to the process, so the defaults are put back once the host has
        // stopped using these.
        AudioKit::SetOutputSettings(AudioKit::OutputSettings());
        // Deleted only after the host has stopped, since the kit was given this path as its
        // microphone.
        std::remove(gMicrophone.c_str());
        gLog.reset();
    }
};

// GoogleTest owns and deletes the environment; initialising the variable is what registers it.
const ::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new AudioModelEnvironment);

// Counts the log entries that contain the text anywhere, so a message with a prefix or suffix
// still matches. An entry that holds the text twice counts once.
size_t Count(const std::string& text)
{
    size_t count = 0;
    for (const CapturedLogEntry& entry : gLog->Entries())
        count += entry.message.find(text) != std::string::npos ? 1 : 0;
    return count;
}

class ManagedAudio : public ::testing::Test
{
protected:
    // Messages from earlier tests would otherwise be included in the exact counts below. Scenarios
    // within one test share the log, so a count covers everything run so far.
    void SetUp() override { gLog->Clear(); }
    void TearDown() override
    {
        // Prints what the engine logged only when the test has failed, since a scenario's return
        // text may not show the native cause.
        if (HasFailure())
            for (const CapturedLogEntry& entry : gLog->Entries())
                std::printf("log: %s\n", entry.message.c_str());
    }
};

TEST_F(ManagedAudio, TheMicrophoneRoadOfAVoiceMessage)
{
    EXPECT_EQ(RunScenario("AudioScenarios", "MicrophoneRecordsReadsAndReplays"), "");
}

TEST_F(ManagedAudio, SamplesAndClips)
{
    EXPECT_EQ(RunScenario("AudioScenarios", "SamplesReadAndWriteExactly"), "");
    EXPECT_EQ(RunScenario("AudioScenarios", "CreateChecksItsArguments"), "");
    // Zero over both scenarios: neither is supposed to write past the end of its clip.
    EXPECT_EQ(Count("Data longer than the AudioClip"), 0u);
}

TEST_F(ManagedAudio, StartsAndTheClock)
{
    EXPECT_EQ(RunScenario("AudioScenarios", "DelayedAndScheduledStartsLandOnTheirSample"), "");
    // Exactly one message is expected, so the scenario may use the deprecated delay argument once
    // only; its other delayed starts have to go another way.
    EXPECT_EQ(Count("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!"), 1u);
    EXPECT_EQ(RunScenario("AudioScenarios", "PauseFreezesTheClock"), "");
}

TEST_F(ManagedAudio, PropertiesKeepTheirRanges)
{
    EXPECT_EQ(RunScenario("AudioScenarios", "SourcePropertiesClamp"), "");
    // A NaN pitch is refused with a message. Exactly one is expected, so a second refused
    // assignment added to the scenario would have to change this count.
    EXPECT_EQ(Count("Attempt to set pitch to NaN value from script ignored!"), 1u);
    EXPECT_EQ(Count("minVolume is not supported anymore. Use min-, maxDistance and rolloffMode instead."), 1u);
    EXPECT_EQ(RunScenario("AudioScenarios", "ZonesAndFiltersKeepTheirRanges"), "");
    EXPECT_EQ(RunScenario("AudioScenarios", "PlayClipAtPointTakesANullClip"), "");
}

TEST_F(ManagedAudio, ScriptFilters)
{
    EXPECT_EQ(RunScenario("AudioScenarios", "AScriptFilterSeesStereoBlocksAndCanSilence"), "");
    EXPECT_EQ(RunScenario("AudioScenarios", "AThrowingScriptFilterPassesItsInput"), "");
    // Only a lower bound, because a filter that throws can be called for more than one block and
    // log more than once.
    EXPECT_GE(Count("filter fails"), 1u);
}

TEST_F(ManagedAudio, OneShotsMixBesideTheMainClipAndStopWithIt)
{
    EXPECT_EQ(RunScenario("AudioScenarios", "OneShotsAddUpByTheirScales"), "");
    EXPECT_EQ(RunScenario("AudioScenarios", "ASecondPlayRestartsTheMainClipOnly"), "");
    EXPECT_EQ(RunScenario("AudioScenarios", "ANewClipStopsTheOldOneShots"), "");
    EXPECT_EQ(RunScenario("AudioScenarios", "TheSourceVolumeReachesItsOneShots"), "");
}

TEST_F(ManagedAudio, BypassesRouteTheSourcesGroups)
{
    EXPECT_EQ(RunScenario("AudioScenarios", "BypassingEffectsSkipsAndDeactivatesTheFilters"), "");
    EXPECT_EQ(RunScenario("AudioScenarios", "ListenerBypassAndIgnoredVolumePickTheTargetGroup"), "");
    EXPECT_EQ(RunScenario("AudioScenarios", "BypassingReverbZonesKeepsEveryChannelDry"), "");
}

TEST_F(ManagedAudio, OnlyScriptFiltersPlayWithoutAClip)
{
    EXPECT_EQ(RunScenario("AudioScenarios", "ABuiltInFilterAloneDoesNotPlay"), "");
    EXPECT_EQ(Count("Only custom filters can be played. Please add a custom filter or an audioclip to the audiosource "
                    "(Filtered only)."),
              1u);
}

TEST_F(ManagedAudio, TheSinkMatchesNumpy)
{
    const std::string tone = ScratchFile("audio-sink-tone.wav");
    const std::string stream = ScratchFile("audio-sink-stream.wav");
    // Invoked directly because the method takes the two output paths, while RunScenario is used
    // here with just a class and a method name.
    ScriptingInvocation invocation(ScenarioClass("AudioScenarios"), "SinkForNumpy");
    invocation.arguments.AddString(tone.c_str());
    invocation.arguments.AddString(stream.c_str());
    ScriptingExceptionPtr exception = nullptr;
    RunCollectorUnsafe([&] { invocation.Invoke(&exception); });
    // Stops before the checker runs: after an exception the two files may be absent or incomplete.
    ASSERT_EQ(exception, nullptr);
    // The macros are string literals that join with their neighbours at compile time. The paths
    // are quoted for the shell because the temporary directory may contain spaces.
    const std::string command = NORVA_NUMPY_PYTHON " " NORVA_AUDIO_TEST_DIR "/check_sink.py \"" + tone + "\" \"" + stream + "\"";
    // A zero status means that the script ran and accepted both files. Being an EXPECT, it lets
    // the files be removed on failure too.
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::remove(tone.c_str());
    std::remove(stream.c_str());
}

// ---- native tables ----

TEST(AudioRolloff, VolumeByModeAndDistance)
{
    AudioSource* source = static_cast<AudioSource*>(ProduceObject(kClassAudioSource, 0, kMemBaseObject, kCreateObjectDefault));
    source->Reset();
    struct Case
    {
        int mode;
        float minDistance, maxDistance, distance, volume;
    };
    // Logarithmic is min / distance, held at 1 inside the minimum: 1 / 4 = 0.25, and distance 1
    // with minimum 2 gives 1. Linear is (max - distance) / (max - min): (10 - 5) / 10 = 0.5, with
    // 0 beyond the maximum and 1 when both limits are equal, where the division would be by zero.
    // The custom row takes t = 2.5 / 10 = 0.25 and expects 1 - 3t² + 2t³ = 1 - 0.1875 + 0.03125 =
    // 0.84375. An unknown mode such as 7 leaves the volume at 1.
    const Case cases[] = {
        {AudioSource::kRolloffLogarithmic, 1.0f, 500.0f, 0.0f, 1.0f},
        {AudioSource::kRolloffLogarithmic, 1.0f, 500.0f, 4.0f, 0.25f},
        {AudioSource::kRolloffLogarithmic, 2.0f, 500.0f, 1.0f, 1.0f},
        {AudioSource::kRolloffLinear, 0.0f, 10.0f, 5.0f, 0.5f},
        {AudioSource::kRolloffLinear, 0.0f, 10.0f, 20.0f, 0.0f},
        {AudioSource::kRolloffLinear, 3.0f, 3.0f, 100.0f, 1.0f},
        {AudioSource::kRolloffCustom, 1.0f, 10.0f, 2.5f, 0.84375f},
        {AudioSource::kRolloffCustom, 1.0f, 10.0f, 50.0f, 0.0f},
        {7, 1.0f, 10.0f, 5.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        // One source serves all rows, so each row sets both distances and the mode; otherwise
        // values of the row before would leak in.
        source->SetMinDistance(c.minDistance);
        source->SetMaxDistance(c.maxDistance);
        source->SetRolloffMode(c.mode);
        EXPECT_FLOAT_EQ(source->CalculateRolloffVolume(c.distance), c.volume) << c.mode << " at " << c.distance;
    }
    DestroyObject(source);
}

// A download that claims to be done yet has no bytes, which lets a clip be made from the URL
// alone. It lives on the stack: Retain and Release only move a counter that starts at 1 for the
// test itself, and Release never deletes.
class FakeDownload : public AudioDownload
{
public:
    explicit FakeDownload(std::string url)
        : m_Url(std::move(url))
    {
    }
    std::string GetUrl() const override { return m_Url; }
    bool IsDone() const override { return true; }
    float GetProgress() const override { return 0.0f; }
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    const uint8_t* GetPartialData() const override { return nullptr; }
    size_t GetPartialSize() const override { return 0; }
    void Retain() override { ++references; }
    void Release() override { --references; }
    // Records the clip that attached itself, or null once it lets go; the parameter hides the
    // member, hence this->.
    void SetAudioClip(AudioClip* clip) override { this->clip = clip; }
    int references = 1;
    AudioClip* clip = nullptr;

private:
    std::string m_Url;
};

TEST(AudioDownloads, TheTypeComesFromTheExtension)
{
    LogCapture log;
    struct Case
    {
        const char* url;
        bool stream;
        int type;
        bool made;
        const char* message;
    };
    // The extension is matched without regard to case and decides the outcome. The wav row asks
    // for no streaming and passes a type, yet is refused with the streaming message. The xm file
    // is refused as a stream but accepted when loaded whole, so the same URL appears twice.
    const Case cases[] = {
        {"http://host/voice.MP3", true, 0, true, nullptr},
        {"http://host/a/song.ogg", true, 0, false, "Streaming of 'ogg' on this platform is not supported"},
        {"http://host/a/song.wav", false, 14, false, "Streaming of 'wav' on this platform is not supported"},
        {"http://host/noextension", false, 0, false, "Unable to determine the audio type from the URL"},
        {"http://host/tune.xm", true, 0, false, "Tracker files (XM/IT/MOD/S3M) cannot be streamed"},
        {"http://host/tune.xm", false, 0, true, nullptr},
    };
    for (const Case& c : cases)
    {
        log.Clear();
        FakeDownload download(c.url);
        AudioClip* clip = GetIAudio()->CreateAudioClipFromWWW(download, false, c.stream, false, c.type);
        EXPECT_EQ(clip != nullptr, c.made) << c.url;
        if (c.message != nullptr)
        {
            // Has to be an ASSERT: back() on an empty list is undefined.
            ASSERT_FALSE(log.Entries().empty()) << c.url;
            EXPECT_NE(log.Entries().back().message.find(c.message), std::string::npos) << log.Entries().back().message;
        }
        if (clip != nullptr)
        {
            // The clip holds a reference of its own beside the test's 1 and has announced itself
            // to the download.
            EXPECT_EQ(download.references, 2);
            EXPECT_EQ(download.clip, clip);
            EXPECT_FALSE(clip->IsReadyToPlay()); // nothing has arrived
            DestroyObject(clip);
            // Destroying the clip has to give back its reference and clear the download's pointer,
            // which would otherwise dangle.
            EXPECT_EQ(download.references, 1);
            EXPECT_EQ(download.clip, nullptr);
        }
    }
    EXPECT_EQ(AudioTypeFromExtension("mp3"), AudioKit::SOUND_TYPE_MPEG);
    EXPECT_FALSE(GetIAudio()->IsFormatSupportedByPlatform("ogg"));
    EXPECT_TRUE(GetIAudio()->IsFormatSupportedByPlatform("s3m"));
}

TEST(AudioFilters, ANewEchoPushesItsFourParameters)
{
    AudioEchoFilter* echo =
        static_cast<AudioEchoFilter*>(ProduceObject(kClassAudioEchoFilter, 0, kMemBaseObject, kCreateObjectDefault));
    // The DSP is created on demand and belongs to the filter; the test sets and reads parameters
    // on it directly.
    AudioKit::DSP* dsp = echo->GetOrCreateDSP();
    ASSERT_NE(dsp, nullptr);
    // The unit's own values differ, so only the push can set these.
    for (int index : {0, 1, 3, 4})
        dsp->setParameter(index, -1.0f);
    echo->UpdateParameters();
    // Slot 2 is only a filler: the loop below compares that parameter with 0 instead.
    const float expected[5] = {500.0f, 0.5f, -1.0f, 1.0f, 1.0f};
    for (int index = 0; index < 5; ++index)
    {
        float value = 0.0f;
        dsp->getParameter(index, &value);
        // Parameter 2 is left out of the overwriting loop above, so a value of 0 here shows that
        // the push did not change it either.
        EXPECT_EQ(value, index == 2 ? 0.0f : expected[index]) << index;
    }
    // 3 lies under the smallest delay allowed, and the consistency check raises it to 10.
    echo->m_Delay = 3;
    echo->CheckConsistency();
    EXPECT_EQ(echo->m_Delay, 10u);
    DestroyObject(echo);

    AudioLowPassFilter* lowPass =
        static_cast<AudioLowPassFilter*>(ProduceObject(kClassAudioLowPassFilter, 0, kMemBaseObject, kCreateObjectDefault));
    // A cutoff set directly on the field reaches the custom curve only through CheckConsistency,
    // which leaves a single key holding the normalised level: 5500 becomes 0.75.
    lowPass->m_CutoffFrequency = 5500.0f;
    lowPass->CheckConsistency();
    ASSERT_EQ(lowPass->m_LowpassLevelCustomCurve.GetKeyCount(), 1);
    EXPECT_FLOAT_EQ(lowPass->m_LowpassLevelCustomCurve.GetKey(0).value, 0.75f);
    DestroyObject(lowPass);
}

// Returns an empty vector for a file that cannot be opened, the same as for an empty file, so
// callers that need data have to check for it.
std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb"))
    {
        uint8_t chunk[4096];
        size_t got = 0;
        while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
            bytes.insert(bytes.end(), chunk, chunk + got);
        std::fclose(file);
    }
    return bytes;
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    // Ends this helper only; a caller continues after the failure has been recorded.
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// The reduced layout of targets 18 and 20, read back by the layout's own reader.
TEST(AudioClipLayouts, TargetsEighteenAndTwentyWriteTheReducedLayout)
{
    // The microphone recording serves as the sound: a complete WAV file, header included.
    const std::vector<uint8_t> wav = ReadFileBytes(gMicrophone);
    ASSERT_FALSE(wav.empty());
    AudioClip* clip = static_cast<AudioClip*>(ProduceObject(kClassAudioClip, 0, kMemBaseObject, kCreateObjectDefault));
    clip->Reset();
    clip->SetName("voice");
    // A stream from memory keeps its bytes.
    ASSERT_TRUE(clip->InitFromMemory(wav.data(), wav.size(), true, false, AudioClip::kCompressedInMemory, false,
                                     AudioKit::SOUND_TYPE_UNKNOWN, 0));
    // Confirms that the WAV was parsed: 2 s at 8000 Hz, the figure the checker is given below.
    ASSERT_EQ(clip->GetSampleCount(), 16000u);
    // The checker gets the original bytes as a separate file, to compare with the data stored in
    // the written object.
    const std::string data = ScratchFile("clip-data.bin");
    WriteFileBytes(data, wav);
    for (int target : {18, 20})
    {
        std::vector<uint8_t> bytes;
        MemoryCacheWriter writer(bytes);
        BinaryWriteTransfer transfer(0, target);
        transfer.GetCachedWriter().Attach(&writer);
        clip->TransferWrite(transfer);
        // Finish has to come before bytes is used, since the cached writer may still hold data of
        // its own.
        ASSERT_TRUE(transfer.GetCachedWriter().Finish());
        const std::string object = ScratchFile("clip-reduced.bin");
        WriteFileBytes(object, bytes);
        // The object goes to an independent Python reader along with the values it should find, so
        // an error shared by the engine's own writer and reader cannot hide.
        const std::string command = NORVA_NUMPY_PYTHON " " NORVA_AUDIO_TEST_DIR "/clip_layouts.py check-reduced \"" + object +
                                    "\" " + std::to_string(target) + " voice 16000 1 \"" + data + "\"";
        // An EXPECT lets the second target run and the scratch files be removed even when the
        // first target is rejected.
        EXPECT_EQ(std::system(command.c_str()), 0) << "target " << target;
        std::remove(object.c_str());
    }
    std::remove(data.c_str());
    DestroyObject(clip);
}

// A clip streamed from the companion stream file, as the layout's own writer
// lays it out: the bytes stay in the file, the sound streams from its range.
TEST(AudioClipLayouts, AStreamedClipReadsItsRangeOfTheStreamFile)
{
    const std::string object = ScratchFile("clip-streamed.bin");
    const std::string resource = ScratchFile("clip-streamed.resS");
    const std::string command = NORVA_NUMPY_PYTHON " " NORVA_AUDIO_TEST_DIR "/clip_layouts.py write-streamed \"" + object +
                                "\" \"" + resource + "\" streamed \"" + gMicrophone + "\" 1000";
    // Nothing below makes sense without the two generated files, so a failing script ends the test
    // here.
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::vector<uint8_t> bytes = ReadFileBytes(object);
    AudioClip* clip = static_cast<AudioClip*>(ProduceObject(kClassAudioClip, 0, kMemBaseObject, kCreateObjectDefault));
    clip->Reset();
    // The image set stores this object's address, so the image has to outlive the read; as a local
    // it lasts to the end of the test.
    ResourceImage image(resource, true);
    MemoryCacheReader reader(bytes);
    BinaryReadTransfer transfer(0);
    ResourceImageSet images;
    images.images[kResourceImageStreamed] = &image;
    transfer.GetCachedReader().SetResourceImageSet(images);
    transfer.GetCachedReader().Attach(&reader, 0, bytes.size());
    clip->TransferRead(transfer);
    // The read has to end exactly at the end of the object. Any other position would mean that the
    // fields read differ from those the script wrote.
    EXPECT_EQ(transfer.GetCachedReader().Detach(), bytes.size());
    EXPECT_STREQ(clip->GetName(), "streamed");
    // The sound's properties are checked only after waking; TransferRead alone just fills the
    // fields.
    clip->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(clip->GetSampleCount(), 16000u);
    EXPECT_EQ(clip->GetFrequency(), 8000);
    EXPECT_EQ(clip->GetChannelCount(), 1);
    DestroyObject(clip);

    // Without the stream file the same stream value reads the bytes inline.
    std::vector<uint8_t> inline_(bytes.begin(), bytes.end() - 8);
    // The copy above dropped the last 8 bytes of the streamed object. In their place go a 4-byte
    // length and the WAV bytes themselves.
    const std::vector<uint8_t> wav = ReadFileBytes(gMicrophone);
    const int32_t count = int32_t(wav.size());
    // Copies the integer's bytes in the machine's own order, which must be the order the reader
    // expects.
    inline_.insert(inline_.end(), reinterpret_cast<const uint8_t*>(&count), reinterpret_cast<const uint8_t*>(&count) + 4);
    inline_.insert(inline_.end(), wav.begin(), wav.end());
    // Pads with zeros to a multiple of four: a size of 32101 gets three bytes. The Detach check
    // below counts this padding as read.
    while (inline_.size() % 4 != 0)
        inline_.push_back(0);
    clip = static_cast<AudioClip*>(ProduceObject(kClassAudioClip, 0, kMemBaseObject, kCreateObjectDefault));
    clip->Reset();
    MemoryCacheReader inlineReader(inline_);
    // No resource image set is given to this transfer, and that is what makes the same field read
    // its bytes inline.
    BinaryReadTransfer inlineTransfer(0);
    inlineTransfer.GetCachedReader().Attach(&inlineReader, 0, inline_.size());
    clip->TransferRead(inlineTransfer);
    // The length, the data and the padding all have to be consumed, which the exact size confirms.
    EXPECT_EQ(inlineTransfer.GetCachedReader().Detach(), inline_.size());
    clip->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(clip->GetSampleCount(), 16000u);
    DestroyObject(clip);
    std::remove(object.c_str());
    std::remove(resource.c_str());
}
}

// Registers the calls from outside the unnamed namespace; kTestCallsModule is still visible
// because it is in the same translation unit.
NORVA_REGISTER_MODULE(NorvaAudioModelTests, kTestCallsModule)
