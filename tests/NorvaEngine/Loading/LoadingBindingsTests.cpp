// Resources, background requests and Application calls under the real host with the
// real NorvaEngine.dll; the resource manager is built in memory before each test.
#include <gtest/gtest.h>
#include <chrono>
#include <optional>
#include <thread>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include <sndfile.h>
#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/LevelState.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Loading/ResourceManager.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Platform/Web/WebConnection.h"
#include "Runtime/Loading/CachingManager.h"
#include "Runtime/Loading/WebStream.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelHost.h"
#include "tests/Runtime/Loading/LoopbackServer.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/RecordingGfxDevice.h"
#include "tools/DataWriter/DataWriter.h"
#include "tools/DataWriter/SampleClasses.h"

namespace
{
// Drives managed loading scenarios step by step from the native side. A scenario is named by text
// and gives back an empty string when it passed; a test often starts a request in one scenario,
// pumps the preload manager or the web connections itself, and checks the end in another. The
// environment makes the host, audio and a two-level build once; the fixture makes a fresh resource
// container for each test and destroys what is left of it afterwards. The log capture is shared,
// lives from SetUp to TearDown of the environment and is cleared before each test.
std::optional<LogCapture> gLog;

// Gives one object in the data writer's text form: a header with path ID and class, then a value
// per line in the order listed. SampleAssetLines(1, "level1-a") starts with object 1 SampleAsset
// and string level1-a. It ends with a newline, so a file line can follow directly.
std::string SampleAssetLines(int pathID, const char* name)
{
    return "object " + std::to_string(pathID) + " SampleAsset\nstring " + name +
           "\nint 0\nfloat 0\nbool 1\nalign\npptr null\ncount 0\nstring \"\"\n";
}

// The loaded sample assets with that name.
size_t CountNamed(const std::string& name)
{
    std::vector<Object*> objects;
    FindAllDerivedObjects(kClassSampleAsset, &objects, false);
    size_t count = 0;
    for (Object* object : objects)
        count += name == object->GetName() ? 1 : 0;
    return count;
}

// The shared host, plus a two-level build in its data folder: the build settings in
// a file of their own, level 0 in mainData (the host's), level 1 in level0.
class LoadingEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // First of all, so that messages from the host's start are captured too.
        gLog.emplace();
        // Clips from downloads need a running sound system; nothing is played.
        AudioKit::OutputSettings audio;
        audio.kind = AudioKit::OutputKind::SteppedSink;
        // Set before the host starts, as its audio manager is expected to be running right after.
        AudioKit::SetOutputSettings(audio);
        std::string error;
        ASSERT_TRUE(StartObjectModelHost(NORVA_LOADING_MANAGED_DIR, "LoadingScripts", error)) << error;
        ASSERT_TRUE(GetAudioManager().HasRunningSystem());
        // The sample assets stand in for engine assets; their wrappers are of their base's script class.
        RegisterSampleClasses();
        // The host built this table before the sample classes were registered, so it is rebuilt to
        // take them in.
        GetScriptingManager().RebuildClassIDToScriptingClass();
        ResetTagsAndLayers();
        // Two levels are listed, so First.scene has index 0 and Second.scene index 1. The file for
        // index 1 is level0, because index 0 is mainData: file numbers run one behind. Each level
        // also has a sharedassets file, numbered by the index itself, here with an empty preload
        // list.
        const std::string description =
            "file settings.assets\nobject 1 BuildSettings\ncount 2\nstring Assets/First.scene\nstring Assets/Second.scene\n"
            "bool 1\nbool 1\nbool 1\nbool 0\nalign\nstring 1.6.0\ncount 0\n"
            "file sharedassets0.assets\nobject 1 PreloadData\nstring \"\"\ncount 0\n"
            "file level0\n" +
            SampleAssetLines(1, "level1-a") + "file sharedassets1.assets\nobject 1 PreloadData\nstring \"\"\ncount 0\n";
        ASSERT_TRUE(WriteDataFolder(description, GetBaseDirectory(), error)) << error;
        // Local ID 1 is the number in the object 1 BuildSettings line above.
        Object* build =
            GetPersistentManager().LoadObject(GetPersistentManager().GetInstanceIDFromPathAndLocalID("settings.assets", 1));
        ASSERT_NE(build, nullptr);
        SetManagerInContext(kBuildSettings, build);
    }

    void TearDown() override
    {
        // Released while the host still runs; the log capture goes last and so covers the
        // shutdown.
        ReleasePreloadManager();
        StopObjectModelHost();
        AudioKit::SetOutputSettings(AudioKit::OutputSettings());
        gLog.reset();
    }
};

const ::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new LoadingEnvironment);

// A failed scenario's exception text is made by managed code that may collect.
std::string RunLoadingScenario(const char* method, const char* className = "LoadingScenarios")
{
    // The callable gives nothing back, so the text leaves it by reference. Empty means passed;
    // otherwise it is the failure, which the callers print by comparing with an empty string.
    std::string result;
    RunCollectorUnsafe([&] { result = RunScenario(className, method); });
    return result;
}

// The resources of every scenario: assets, and one game object listed under two paths.
class LoadingBindingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gLog->Clear();
        m_Resources =
            static_cast<ResourceManager*>(ProduceObject(kClassResourceManager, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerInContext(kResourceManager, m_Resources);
        GameObject* holder = static_cast<GameObject*>(Make(kClassGameObject, "holder"));
        // Made without Make, so its ID is not in m_Made: TearDown reaches the transform through
        // the holder's component list.
        Component* transform = static_cast<Component*>(ProduceObject(kClassTransform, 0, kMemBaseObject, kCreateObjectDefault));
        transform->Reset();
        holder->AttachComponent(*transform);
        holder->Activate();
        // The paths are chosen to collide: ui/icon and UI/Icon differ in case alone, pair names
        // both an asset and the game object, and ab, ab/x and abc/x share a prefix that a folder
        // lookup has to split at the separator. The two assets called asset are separate objects.
        const std::pair<const char*, Object*> entries[] = {
            {"ui/icon", Make(kClassSampleAsset, "icon")}, {"UI/Icon", Make(kClassSampleAsset, "capital")},
            {"pair", Make(kClassSampleAsset, "asset")},   {"pair", holder},
            {"only", Make(kClassSampleAsset, "asset")},   {"holder", holder},
            {"ab", Make(kClassSampleAsset, "ab")},        {"ab/x", Make(kClassSampleAsset, "abx")},
            {"abc/x", Make(kClassSampleAsset, "abcx")},   {"doomed", Make(kClassSampleAsset, "doomed")},
        };
        for (const auto& [path, object] : entries)
            m_Resources->GetContainer().emplace(path, PPtr<Object>(object));
    }

    void TearDown() override
    {
        ReleasePreloadManager();
        // Objects the collection freed are gone from the ID map: look them up by ID.
        for (InstanceID id : m_Made)
        {
            Object* object = FindObjectByInstanceID(id);
            if (object == nullptr)
                continue;
            if (GameObject* gameObject = dynamic_cast<GameObject*>(object))
            {
                // Each component is taken out of the list before it is destroyed, so the game
                // object never holds a freed one. The loop works on index 0 and ends because the
                // list shrinks by one each time.
                while (gameObject->GetComponentCount() > 0)
                {
                    Component* component = gameObject->GetComponentAtIndex(0);
                    gameObject->EditComponentContainer().erase(gameObject->EditComponentContainer().begin());
                    DestroyObject(component);
                }
            }
            DestroyObject(object);
        }
        DestroyObject(m_Resources);
    }

    // Remembers the ID and not the pointer, since a test may run an unused-asset collection that
    // frees the object before TearDown.
    Object* Make(int classID, const char* name)
    {
        Object* object = ProduceObject(classID, 0, kMemBaseObject, kCreateObjectDefault);
        object->Reset();
        object->SetName(name);
        m_Made.push_back(object->GetInstanceID());
        return object;
    }

    static void StepUntilIdle()
    {
        // The bound ends the loop if an operation never finishes; the scenario that follows then
        // reports it.
        for (int i = 0; i < 1000000 && GetPreloadManager().IsLoadingOrQueued(); ++i)
            GetPreloadManager().UpdateStep(false);
        // The finished operation is released on the next pass.
        GetPreloadManager().UpdateStep(false);
    }

    ResourceManager* m_Resources = nullptr;
    std::vector<InstanceID> m_Made;
};
}

TEST_F(LoadingBindingsTest, UnknownPathRequestIsDoneAtOnceAndPriorityIsClamped)
{
    EXPECT_EQ(RunLoadingScenario("UnknownPathRequestIsDoneAtOnce"), "");
    EXPECT_TRUE(gLog->Contains("Priority can't be set to negative value"));
}

TEST_F(LoadingBindingsTest, ResourceRequestFinishesOnTheLoadingThread)
{
    ASSERT_EQ(RunLoadingScenario("StartRequest"), "");
    StepUntilIdle();
    EXPECT_EQ(RunLoadingScenario("FinishRequest"), "");
}

TEST_F(LoadingBindingsTest, UnusedAssetCollectionIsABackgroundOperation)
{
    ASSERT_EQ(RunLoadingScenario("StartUnload"), "");
    StepUntilIdle();
    EXPECT_EQ(RunLoadingScenario("FinishUnload"), "");
}

TEST_F(LoadingBindingsTest, LevelsLoadByIndexAndByNameWithinTheNextFrame)
{
    // Level objects that are not game objects outlive level changes: count what is added.
    const size_t before = CountNamed("level1-a");
    ASSERT_EQ(RunLoadingScenario("LoadSecondLevelByIndex"), "");
    // Unchanged so far: the script call queues the load, and the objects arrive in the next
    // UpdatePreloading.
    EXPECT_EQ(CountNamed("level1-a"), before);
    GetPreloadManager().UpdatePreloading();
    EXPECT_EQ(CountNamed("level1-a"), before + 1);
    EXPECT_EQ(GetLoadedLevelIndex(), 1);
    ASSERT_EQ(RunLoadingScenario("SecondLevelIsCurrent"), "");

    ASSERT_EQ(RunLoadingScenario("LoadFirstLevelByName"), "");
    GetPreloadManager().UpdatePreloading();
    EXPECT_EQ(GetLoadedLevelIndex(), 0);
}

TEST_F(LoadingBindingsTest, AdditiveLoadHoldsAtNinetyPercentUntilActivation)
{
    const size_t before = CountNamed("level1-a");
    ASSERT_EQ(RunLoadingScenario("StartHeldAdditiveLoad"), "");
    // The scenario serves as a poll here: a non-empty text means not there yet. Stepping stops as
    // soon as it passes.
    for (int i = 0; i < 1000000 && RunLoadingScenario("HeldLoadReachedNinety") != ""; ++i)
        GetPreloadManager().UpdateStep(false);
    // Twenty more steps show that the load is held and not just slow.
    for (int i = 0; i < 20; ++i)
        GetPreloadManager().UpdateStep(false);
    ASSERT_EQ(RunLoadingScenario("HeldLoadStaysAtNinety"), "");
    EXPECT_EQ(CountNamed("level1-a"), before);
    // One step is enough now. No native call here allows the activation, so the scenario just run
    // has to do it after its check.
    GetPreloadManager().UpdateStep(false);
    EXPECT_EQ(RunLoadingScenario("HeldLoadIsDone"), "");
    EXPECT_EQ(CountNamed("level1-a"), before + 1);
}

TEST_F(LoadingBindingsTest, HigherPriorityLevelLoadRunsBeforeEarlierOnes)
{
    ASSERT_EQ(RunLoadingScenario("QueueThreeLoads"), "");
    // Tested after every step, so the loop stops at the first moment the urgent load is done; more
    // steps could finish the others and spoil the next check.
    for (int i = 0; i < 1000000 && RunLoadingScenario("UrgentLoadIsDone") != ""; ++i)
        GetPreloadManager().UpdateStep(false);
    EXPECT_EQ(RunLoadingScenario("OnlyTheUrgentLoadIsDone"), "");
    StepUntilIdle();
    EXPECT_EQ(RunLoadingScenario("AllLoadsAreDone"), "");
}

TEST_F(LoadingBindingsTest, UnknownLevelGivesTheBuildSettingsError)
{
    ASSERT_EQ(RunLoadingScenario("UnknownLevelIsNull"), "");
    // A load by name has no index and is reported with -1; a load by index has no name and is
    // reported with '' and its number. 7 lies outside the two levels, 0 and 1.
    EXPECT_TRUE(
        gLog->Contains("Level 'Nowhere' (-1) couldn't be loaded because it has not been added to the build settings.\n"
                       "To add a level to the build settings use the menu File->Build Settings..."));
    EXPECT_TRUE(gLog->Contains("Level '' (7) couldn't be loaded"));
}

class LoadingScenario : public LoadingBindingsTest, public ::testing::WithParamInterface<const char*>
{
};

// Scenarios that need nothing from the native side but the resources.
TEST_P(LoadingScenario, Passes) { EXPECT_EQ(RunLoadingScenario(GetParam()), ""); }

// The scenario's name becomes the test's name, so it has to be unique in the list and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Loading, LoadingScenario,
                         ::testing::Values("PathsAreLoweredButNotTheStoredKeys", "TypeDecidesBetweenEntriesOfOnePath",
                                           "FoldersSelectKeysAtSeparators", "NullTypesRaise",
                                           "HandleWithoutOperationRaisesGetRef", "UnloadingAssets", "ApplicationFacts",
                                           "LevelFacts"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST_F(LoadingBindingsTest, UnusedAssetCollectionKeepsWhatAScriptStaticHolds)
{
    const InstanceID kept = Make(kClassSampleAsset, "keptByStatic")->GetInstanceID();
    const InstanceID loose = Make(kClassSampleAsset, "loose")->GetInstanceID();
    const InstanceID listed = m_Resources->GetPathRange("ab").first->second.GetInstanceID();
    // Has to come before the collection starts, or keptByStatic would be as loose as the other
    // one.
    ASSERT_EQ(RunLoadingScenario("HoldAssetInStatic"), "");
    ASSERT_EQ(RunLoadingScenario("StartUnload"), "");
    StepUntilIdle();
    EXPECT_EQ(RunLoadingScenario("FinishUnload"), "");
    EXPECT_NE(FindObjectByInstanceID(kept), nullptr);
    EXPECT_EQ(FindObjectByInstanceID(loose), nullptr);
    // The resource manager holds references only: it keeps nothing alive.
    EXPECT_EQ(FindObjectByInstanceID(listed), nullptr);
    // Undone so that the static does not hold an object that TearDown destroys.
    ASSERT_EQ(RunLoadingScenario("ReleaseAssetInStatic"), "");
}

namespace
{
// Downloads started before the cache's start-up scan ends are not cached, so
// tests that expect a cached copy let the scan finish first.
void WaitForCacheScan()
{
    Cache& cache = GetCachingManager().GetCurrentCache();
    for (int i = 0; i < 10000 && !cache.IsReady(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(cache.IsReady());
}
}

// A bundle written by the data writer, read by a script from its bytes.
TEST_F(LoadingBindingsTest, ScriptsLoadBundleAssetsByNameAndType)
{
    const std::string folder = GetBaseDirectory() + "/bundles";
    const std::string description = R"(
file CAB-scripted
object AssetBundle scripted id 1
  m_Container = [{first = hero, second = {preloadIndex = 0, preloadSize = 0, asset = Hero}}, {first = holder, second = {preloadIndex = 0, preloadSize = 0, asset = Holder}}]
  m_MainAsset = {preloadIndex = 0, preloadSize = 0, asset = Hero}
  m_RuntimeCompatibility = 1
object SampleAsset Hero
gameobject Holder
  m_IsActive = 1
component Transform
bundle scripted.web web CAB-scripted
)";
    std::string error;
    ASSERT_TRUE(WriteDataFolder(description, folder, error)) << error;
    // The scenario is called by name without arguments, so the path reaches the script through the
    // environment and is withdrawn right after.
    setenv("NORVA_TEST_BUNDLE", (folder + "/scripted.web").c_str(), 1);
    EXPECT_EQ(RunLoadingScenario("BundleAssetsByNameAndType"), "");
    unsetenv("NORVA_TEST_BUNDLE");
    // The bundle's file has to be closed again before the same bundle is loaded from the cache.
    EXPECT_FALSE(GetPersistentManager().IsFileOpen("CAB-scripted"));

    // The same bundle downloaded with a version from the loopback server into the cache.
    setenv("NORVA_LIBRARY_PATH", (folder + "/Library").c_str(), 1);
    WaitForCacheScan();
    {
        LoopbackServer server(folder);
        ASSERT_NE(server.GetPort(), 0);
        setenv("NORVA_TEST_BUNDLE_URL", server.URL("/files/scripted.web").c_str(), 1);
        ASSERT_EQ(RunLoadingScenario("StartCachedDownload"), "");
        EXPECT_TRUE(gLog->Contains("Cache expiration may not be higher then 12960000"));
        EXPECT_TRUE(gLog->Contains("WWWCached data can only be accessed using the assetBundle property!"));
        bool done = false;
        for (int i = 0; i < 100000 && !done; ++i)
        {
            // Three queues move in turn: connections receive, web streams take in what arrived,
            // and the preload manager finishes the load. The pump gets a wait of 10 while a
            // connection is active and 0 otherwise, so rounds without one do not stall.
            PumpWebConnections(GetActiveWebConnectionCount() != 0 ? 10 : 0);
            UpdateAllWebStreams();
            GetPreloadManager().UpdateStep(false);
            done = RunLoadingScenario("DownloadIsDone").empty();
        }
        ASSERT_TRUE(done);
        EXPECT_EQ(RunLoadingScenario("CachedBundleAssetsByNameAndType"), "");
        // One request for both scenarios: what the second one read did not come from the server
        // again.
        ASSERT_EQ(server.Requests().size(), 1u);
        EXPECT_NE(server.Requests()[0].find("\"version\": \"4.6.3f1\""), std::string::npos);
    }
    // Dropped so that the next test makes a cache of its own from its own library path.
    ReleaseCachingManager();
    unsetenv("NORVA_TEST_BUNDLE_URL");
    unsetenv("NORVA_LIBRARY_PATH");
}

namespace
{
size_t CountLogged(const std::string& text)
{
    size_t count = 0;
    for (const CapturedLogEntry& entry : gLog->Entries())
        count += entry.message.find(text) != std::string::npos ? 1 : 0;
    return count;
}

// 4000 frames of a mono 8 kHz ramp in the given sound-file format.
bool WriteSound(const std::string& path, int format)
{
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    std::vector<float> samples(4000);
    // A sawtooth of 100 samples from -0.5 (i = 0) to 0.49 (i = 99), repeated 40 times. At 8000
    // samples a second that is half a second of 80 Hz, and it stays well within the range of -1 to
    // 1.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(int(i % 100) - 50) / 100.0f;
    // The count written is in frames, which equals samples for one channel. It is kept in a local
    // because the file has to be closed before returning.
    const bool written = sf_writef_float(file, samples.data(), sf_count_t(samples.size())) == sf_count_t(samples.size());
    sf_close(file);
    return written;
}
}

// Text in the response's charset, headers, textures, clips and form posts, as
// scripts read them from downloads of the loopback server.
TEST_F(LoadingBindingsTest, ScriptsReadDownloadsAsTextHeadersTexturesAndClips)
{
    RecordingGfxDevice device;
    // The device is a local, so the last line of the test detaches it before it goes out of scope.
    // It is set first because the downloads make textures.
    SetGfxDevice(&device);
    const std::string folder = GetBaseDirectory() + "/downloads";
    CreateDirectoryWithParents(folder);
    // A 2x2 RGBA image written with zlib and struct; rows top first: red, green /
    // blue, white at half alpha.
    const uint8_t png[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
                           0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72, 0xb6, 0x0d,
                           0x24, 0x00, 0x00, 0x00, 0x13, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0,
                           0x1f, 0x0c, 0x81, 0x34, 0x08, 0x34, 0x00, 0x00, 0x49, 0x49, 0x09, 0x78, 0x28, 0xa0, 0xdb, 0x77,
                           0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    ASSERT_TRUE(WriteBufferToFile(png, sizeof(png), folder + "/image.png"));
    // "héllo" in ISO 8859-1: not valid UTF-8.
    ASSERT_TRUE(WriteBufferToFile("h\xe9llo", 5, folder + "/latin.txt"));
    ASSERT_TRUE(WriteSound(folder + "/sound.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    ASSERT_TRUE(WriteSound(folder + "/sound.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS));
    setenv("NORVA_LIBRARY_PATH", (folder + "/Library").c_str(), 1);
    WaitForCacheScan();
    {
        LoopbackServer server(folder);
        ASSERT_NE(server.GetPort(), 0);
        setenv("NORVA_TEST_SERVER", server.URL("").c_str(), 1);
        ASSERT_EQ(RunLoadingScenario("NullHeaderValuesRaiseBeforeAnyTransfer", "DownloadScenarios"), "");
        ASSERT_EQ(RunLoadingScenario("StartDownloads", "DownloadScenarios"), "");
        bool done = false;
        for (int i = 0; i < 100000 && !done; ++i)
        {
            PumpWebConnections(GetActiveWebConnectionCount() != 0 ? 10 : 0);
            done = RunLoadingScenario("AllDone", "DownloadScenarios").empty();
        }
        ASSERT_TRUE(done);
        // Cleared here so that the count of one below covers the text scenario alone.
        gLog->Clear();
        EXPECT_EQ(RunLoadingScenario("TextFollowsTheCharset", "DownloadScenarios"), "");
        EXPECT_EQ(CountLogged("Unsupported encoding: 'norva-unknown'"), 1u);
        // The stray quote belongs to the name looked up: a charset value whose closing quote was
        // left on is not taken for iso-8859-1.
        EXPECT_TRUE(gLog->Contains("Unsupported encoding: 'iso-8859-1\"'"));
        EXPECT_EQ(RunLoadingScenario("HeadersAreUpperCasedAndTheLaterWins", "DownloadScenarios"), "");
        EXPECT_EQ(RunLoadingScenario("TexturesHoldTheImage", "DownloadScenarios"), "");
        EXPECT_EQ(RunLoadingScenario("ClipsComeFromTheAudioModule", "DownloadScenarios"), "");
        EXPECT_EQ(RunLoadingScenario("FormsPostTheirFields", "DownloadScenarios"), "");
        EXPECT_EQ(RunLoadingScenario("DisposeAll", "DownloadScenarios"), "");
        gLog->Clear();
        EXPECT_EQ(RunLoadingScenario("CachedDownloadsGiveNoTextures", "DownloadScenarios"), "");
        // Exactly three, counted from the Clear above, so earlier messages do not add to it.
        EXPECT_EQ(CountLogged("WWWCached data can only be accessed using the assetBundle property!"), 3u);
        unsetenv("NORVA_TEST_SERVER");
    }
    ReleaseCachingManager();
    unsetenv("NORVA_LIBRARY_PATH");
    SetGfxDevice(nullptr);
}

class WebFormScenario : public LoadingBindingsTest, public ::testing::WithParamInterface<const char*>
{
};

// The second argument overrides the default class name, LoadingScenarios.
TEST_P(WebFormScenario, Passes) { EXPECT_EQ(RunLoadingScenario(GetParam(), "WebFormScenarios"), ""); }

INSTANTIATE_TEST_SUITE_P(Loading, WebFormScenario,
                         ::testing::Values("HeadersFollowTheFirstBinaryPart", "BoundariesAreRandomAndAlphanumeric",
                                           "BinaryPartsNameThemselvesByTheirContents", "UrlEncodedBodiesJoinPairs",
                                           "MultipartBodiesFrameEachPart", "FailedAddsLeaveTheirNames",
                                           "TranscoderEscapesAndDecodes"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
