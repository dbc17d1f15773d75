// The application manager and its roads to the servers under the engine host with
// frames: the real NorvaEngine.dll, the player loop on a stepped clock (web
// transfers, coroutines, the plug-ins' messages), and the game's loopback peers
// started by the fixtures. The fixtures step frames through GameFrames.Step.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include "Platform/Web/WebConnection.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Scene/DelayedCallManager.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelHost.h"
#include "tests/Runtime/Player/SteppedClock.h"
#include "tests/Support/RecordingGfxDevice.h"

namespace
{
// The obstacle layer the path graph follows.
constexpr int kObstacleLayer = 8;

// Temporary folder of this run: SetUp creates it, and the paths built from it reach the fixtures
// through environment variables.
std::string gScratch;
SteppedClock gClock;
DelayedCallManager* gCalls = nullptr;
TimeManager* gTime = nullptr;
// Owned here: SetUp allocates it, and TearDown detaches it with SetGfxDevice(nullptr) before
// deleting it.
RecordingGfxDevice* gDevice = nullptr;

// One frame after the clock moved; the transfers' sockets get up to pumpMs of real
// time first, so that a loopback answer can arrive without a sleep.
void GameFrames_Step(float seconds, int pumpMs)
{
    // Pumping comes before the clock step and the player loop, so bytes that arrive here can be
    // handled in this same frame. With pumpMs at 0, or no active connection, the frame costs no
    // real waiting time.
    if (pumpMs > 0 && GetActiveWebConnectionCount() != 0)
        PumpWebConnections(pumpMs);
    gClock.Step(seconds);
    PlayerLoop();
}

double GameFrames_Now() { return gClock.now; }

// Binds the managed names to the functions above. The casts erase the signatures, so the compiler
// cannot check them: a change to the parameters of Step or Now has to be made in the managed
// declaration too.
const InternalCallEntry kFrameCalls[] = {
    {"NorvaEngine.Tests.GameFrames::Step", reinterpret_cast<const void*>(&GameFrames_Step), true},
    {"NorvaEngine.Tests.GameFrames::Now", reinterpret_cast<const void*>(&GameFrames_Now), true},
};

// The name is also the key SetUp uses to see whether the module is already registered. Fields left
// out of the initializer take their defaults.
const ModuleDescription kFramesModule = {
    .name = "game-roads-frames",
    .internalCalls = kFrameCalls,
};

class GameRoadsEnvironment : public ::testing::Environment
{
public:
    // Runs once before the tests. The order matters: folders and environment variables first, then
    // the clock and the module, then the host, then the managers and the device, and finally a few
    // frames. An ASSERT that fails here leaves SetUp at once, so the later steps do not run.
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so this must be a writable array and not
        // a pointer to a literal.
        char folder[] = "/tmp/norva-game-roads-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        gScratch = folder;
        // The device's folders: the content lies under the application's cache folder.
        const std::string documents = gScratch + "/app/Documents";
        const std::string caches = gScratch + "/app/Library/Caches";
        // Creates the missing parents as well, so "app" and "Library" need no calls of their own.
        std::filesystem::create_directories(documents);
        std::filesystem::create_directories(caches);
        setenv("NORVA_DOCUMENTS_PATH", documents.c_str(), 1);
        setenv("NORVA_CACHES_PATH", caches.c_str(), 1);
        setenv("NORVA_PREFERENCES_PATH", (gScratch + "/preferences").c_str(), 1);
        setenv("NORVA_DEVICE_ID_PATH", (gScratch + "/device-id").c_str(), 1);
        setenv("NORVA_GAME_SCRATCH", gScratch.c_str(), 1);
        setenv("NORVA_GAME_PEERS", NORVA_GAME_ROADS_PEERS, 1);
        setenv("NORVA_GAME_PROTOCOL_TABLE", NORVA_GAME_PROTOCOL_TABLE, 1);
        setenv("NORVA_MP_PROTOCOL_TABLE", NORVA_MP_PROTOCOL_TABLE, 1);
        setenv("NORVA_FEATURE_REQUEST_CASES", NORVA_FEATURE_REQUEST_CASES, 1);
        setenv("NORVA_FEATURE_SERVICE_CASES", NORVA_FEATURE_SERVICE_CASES, 1);
        // The plug-ins' answers: a store purchase, a token login and the speech plug-in.
        const std::string replies = gScratch + "/native-replies.json";
        std::FILE* table = std::fopen(replies.c_str(), "w");
        ASSERT_NE(table, nullptr);
        // One JSON object keyed by call name. Three entries hold a single reply object, while
        // "OpenListener" holds an array of two, the volume message before the result.
        std::fputs(
            "{\"init\": {\"status\": \"0\"},\n"
            " \"pay\": {\"status\": \"0\", \"content\": \"receipt-1\"},\n"
            " \"login\": {\"userId\": \"u9\", \"token\": \"t-secret\"},\n"
            " \"OpenListener\": [{\"plat\": \"android_parlix\", \"cmd\": \"volume\", \"volume\": 0.5},\n"
            "                    {\"plat\": \"android_parlix\", \"cmd\": \"result\", \"text\": \"hello\"}]}\n",
            table);
        // Closing flushes the text, so the file is complete before its path is published and the
        // host starts.
        std::fclose(table);
        setenv("NORVA_NATIVE_REPLIES", replies.c_str(), 1);

        // The clock is lent by address. It is a global, so it outlives the engine, and TearDown
        // takes it back with a null pointer.
        SetRealTimeClock(&gClock);
        // SetUp can run again in one process, for example with --gtest_repeat, while the
        // registration may still stand. The lookup avoids registering the same name twice.
        if (FindRegisteredModule(kFramesModule.name) == nullptr)
            RegisterStandInModule(kFramesModule);
        std::string error;
        ASSERT_TRUE(StartObjectModelHost(NORVA_GAME_ROADS_MANAGED_DIR, "GameScriptFixtures", error)) << error;
        RegisterDefaultLayer(kObstacleLayer, "Obstacle");
        gCalls =
            static_cast<DelayedCallManager*>(ProduceObject(kClassDelayedCallManager, 0, kMemBaseObject, kCreateObjectDefault));
        // The context and gCalls now point to the same object. TearDown has to clear this slot
        // before it destroys the object, and the same holds for the time manager below.
        SetManagerInContext(kDelayedCallManager, gCalls);
        gTime = static_cast<TimeManager*>(ProduceObject(kClassTimeManager, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerInContext(kTimeManager, gTime);
        // The same 0.1 s as the step of the frames run at the end of SetUp.
        gTime->SetFixedDeltaTime(0.1f);
        gTime->ResetTime();
        ConnectTimeManagerClocks();
        gDevice = new RecordingGfxDevice();
        // Installed before the first PlayerLoop call, so that the frames below already run against
        // the recording device.
        SetGfxDevice(gDevice);
        // Moves the stepped clock by about 0.3 s in three frames before the first fixture runs. A
        // pumpMs of 0 keeps socket waits out of the start.
        for (int i = 0; i < 3; ++i)
            GameFrames_Step(0.1f, 0);
    }

    // Undoes SetUp roughly backwards. The preload manager goes first, while the device, the
    // managers and the host still exist.
    void TearDown() override
    {
        ReleasePreloadManager();
        DisconnectTimeManagerClocks();
        SetGfxDevice(nullptr);
        delete gDevice;
        // The slot is emptied before the object is destroyed, so a lookup through the context
        // cannot return a dangling pointer.
        SetManagerInContext(kTimeManager, nullptr);
        DestroyObject(gTime);
        SetManagerInContext(kDelayedCallManager, nullptr);
        DestroyObject(gCalls);
        StopObjectModelHost();
        // Comes after the host has stopped, so the stepped clock stays in place through the whole
        // shutdown.
        SetRealTimeClock(nullptr);
        std::error_code ignored;
        // The overload with an error code does not throw on a file system error, so a leftover
        // folder cannot fail the run.
        std::filesystem::remove_all(gScratch, ignored);
    }
};

// The initializer registers the environment before main runs the tests. GoogleTest takes ownership
// and deletes the object, so nothing here may delete it.
const ::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new GameRoadsEnvironment);
}

// The string selects the managed fixture class, while the GoogleTest name serves reports and
// filters. The list is written out by hand, so a new fixture class needs a line of its own. All of
// these tests share one host, one clock and one scratch folder, so state left by a fixture can
// reach the next.
TEST(GameRoads, RequestRecords) { ExpectEngineFixturePasses("RequestRecordTests"); }
TEST(GameRoads, ApplicationManager) { ExpectEngineFixturePasses("AppManagerTests"); }
TEST(GameRoads, ResponseHandlers) { ExpectEngineFixturePasses("ResponseHandlerTests"); }
TEST(GameRoads, HttpChannel) { ExpectEngineFixturePasses("HttpChannelTests"); }
TEST(GameRoads, HttpTransport) { ExpectEngineFixturePasses("HttpTransportTests"); }
TEST(GameRoads, PeerFaults) { ExpectEngineFixturePasses("PeerFaultTests"); }
TEST(GameRoads, MultiplayerClient) { ExpectEngineFixturePasses("MultiplayerClientTests"); }
TEST(GameRoads, DeviceService) { ExpectEngineFixturePasses("DeviceServiceTests"); }
TEST(GameRoads, ChannelAdapters) { ExpectEngineFixturePasses("ChannelAdapterTests"); }
TEST(GameRoads, LoadTasks) { ExpectEngineFixturePasses("LoadTaskTests"); }
TEST(GameRoads, GameObjectUtilities) { ExpectEngineFixturePasses("GameUtilTests"); }
TEST(GameRoads, DataFiles) { ExpectEngineFixturePasses("DataFileManagerTests"); }
TEST(GameRoads, EventHandlers) { ExpectEngineFixturePasses("AppEventHandlerTests"); }
TEST(GameRoads, ContextAndScenes) { ExpectEngineFixturePasses("AppContextTests"); }
TEST(GameRoads, Registries) { ExpectEngineFixturePasses("RegistryTests"); }
TEST(GameRoads, FeatureRequests) { ExpectEngineFixturePasses("FeatureRequestTests"); }
TEST(GameRoads, FeatureServices) { ExpectEngineFixturePasses("FeatureServiceTests"); }
TEST(GameRoads, LoginReplies) { ExpectEngineFixturePasses("LoginHandlerTests"); }
TEST(GameRoads, UserReplies) { ExpectEngineFixturePasses("UserHandlerTests"); }
TEST(GameRoads, ShopListReplies) { ExpectEngineFixturePasses("ShopListHandlerTests"); }
TEST(GameRoads, ActivityReplies) { ExpectEngineFixturePasses("ActivityHandlerTests"); }
TEST(GameRoads, PetReplies) { ExpectEngineFixturePasses("PetHandlerTests"); }
TEST(GameRoads, CatalogReplies) { ExpectEngineFixturePasses("CatalogHandlerTests"); }
TEST(GameRoads, RecordCacheReplies) { ExpectEngineFixturePasses("RecordCacheHandlerTests"); }
TEST(GameRoads, HostileRecordInput) { ExpectEngineFixturePasses("HostileInputTests"); }
TEST(GameRoads, UserRecords) { ExpectEngineFixturePasses("UserRecordTests"); }
TEST(GameRoads, Progress) { ExpectEngineFixturePasses("ProgressTrackerTests"); }
TEST(GameRoads, WorldReplies) { ExpectEngineFixturePasses("WorldHandlerTests"); }
TEST(GameRoads, SocialReplies) { ExpectEngineFixturePasses("SocialHandlerTests"); }
TEST(GameRoads, ItemReplies) { ExpectEngineFixturePasses("ItemHandlerTests"); }
TEST(GameRoads, SceneActionReplies) { ExpectEngineFixturePasses("SceneActionHandlerTests"); }
TEST(GameRoads, ReplyShapes) { ExpectEngineFixturePasses("ReplyFuzzTests"); }
