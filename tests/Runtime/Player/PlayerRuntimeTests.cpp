// The headless player on a written data folder: start-up, the frame's step
// order, fixed steps under time scale 0 and after a stall, device loss, pause
// and focus with their script messages, a level change with kept objects, quit
// and a clean shut-down.
#include <gtest/gtest.h>

#include "Runtime/Core/Modules/CallbackLists.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Player/LevelState.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Player/PlayerState.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "tests/Runtime/Player/PlayerHarness.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Logged or printed to the console.
bool Says(const LogCapture& log, const std::string& text)
{
    // A message counts wherever it went, so a test using this does not depend on whether the
    // engine logs it or prints it.
    return log.Contains(text) || log.Console().find(text) != std::string::npos;
}

// Counts whole entries, not substrings: "hook PhysicsFixedStep" does not pick up "hook
// Physics2DFixedStep", and a message entry must include its receiver and argument.
int Count(const std::vector<std::string>& entries, const std::string& entry)
{
    return static_cast<int>(std::count(entries.begin(), entries.end(), entry));
}
}

TEST(PlayerRuntime, StartsFromTheDataFolderWithItsSettings)
{
    PlayerHarness harness;
    LogCapture log;
    ASSERT_TRUE(harness.Start());
    // Matches only up to the opening bracket; what follows the version in that line is left
    // unchecked.
    EXPECT_TRUE(Says(log, "Initialize engine version: 4.6.3f1 ("));
    ASSERT_NE(GetPlayerSettingsPtr(), nullptr);
    EXPECT_EQ(GetPlayerSettings().productName, "Harness");
    ASSERT_NE(GetQualitySettingsPtr(), nullptr);
    EXPECT_EQ(GetQualitySettings().GetLevelCount(), 6);
    // Level 0 is already loaded when the start returns, before any frame has run.
    EXPECT_EQ(GetLoadedLevelIndex(), 0);
    EXPECT_EQ(GetLoadedLevelName(), "First");
    EXPECT_EQ(GetLevelCount(), 2);
    EXPECT_NE(harness.Find("Player"), nullptr);
    EXPECT_NE(harness.Find("Keeper"), nullptr);
    // The first frame after the level load does not advance time.
    harness.Frame(0.5);
    EXPECT_EQ(GetTimeManager().GetDynamicTime().curTime, 0.0);
    // The frame is counted although its 0.5 seconds were dropped, so the frame count and the clock
    // must not be derived from each other.
    EXPECT_EQ(GetTimeManager().GetFrameCount(), 1);
}

TEST(PlayerRuntime, AManagerMissingFromTheDataStartsWithItsDefaults)
{
    PlayerHarness harness;
    HarnessData data;
    // Only the time manager is left out of the written data. The start must still succeed, with
    // that one manager built from code instead of read.
    data.writeTimeManager = false;
    LogCapture log;
    ASSERT_TRUE(harness.Start(data));
    EXPECT_TRUE(Says(log, "Loading manager failed, creating from code 5"));
    // Exact comparison is intended here: the defaults have to be these very floats, not values
    // near them.
    EXPECT_EQ(GetTimeManager().GetFixedDeltaTime(), 0.02f);
    EXPECT_EQ(GetTimeManager().GetMaximumDeltaTime(), 1.0f / 3.0f);
    EXPECT_EQ(GetTimeManager().GetTimeScale(), 1.0f);
}

TEST(PlayerRuntime, FrameRunsEveryStepInOrder)
{
    PlayerHarness harness;
    ASSERT_TRUE(harness.Start());
    // The hooks are filled after the start and the log is cleared after that, so the list below
    // holds the entries of one frame alone.
    harness.FillRecordingHooks();
    PlayerLog().clear();
    ASSERT_TRUE(harness.Frame(0.0)); // first fixed frame: one step
    // The whole list is compared, so a step that is added, dropped or moved fails the test. "hook
    // LegacyAnimationUpdate" stands in it twice, once between the fixed animator passes and once
    // between the per-frame ones. No "hook PhysicsZeroTimeStep" appears, because the time scale is
    // not 0. The cameras, the canvas overlay and the gui repaint must fall between the device's
    // BeginFrame and EndFrame.
    const std::vector<std::string> expected = {
        "rendering procedural 0",
        "hook EarlyFrameHook",
        "loading webStreams",
        "loading preload",
        "rendering visibility",
        "textures renderBuffers 15",
        "gui textCache 5",
        "hook CanvasEarlyUpdate",
        "app notifications",
        "hook PhysicsPreFixedSync",
        "audio FixedUpdate",
        "hook FixedAnimatorPass1",
        "hook LegacyAnimationUpdate",
        "hook PhysicsFixedStep",
        "hook Physics2DFixedStep",
        "hook FixedAnimatorPass2",
        "hook PhysicsInterpolate",
        "hook Physics2DInterpolate",
        "gui input",
        "scripts mouse 0 1",
        "hook NavigationUpdate",
        "hook AnimatorPass1",
        "hook LegacyAnimationUpdate",
        "hook AnimatorPass2",
        "particles begin",
        "audio Update",
        "particles legacy",
        "hook PhysicsSceneJobs",
        "particles end",
        "rendering renderers",
        "rendering skinning",
        "app scriptMessages",
        "audio UpdateVideoTextures",
        "hook CanvasUpdateCamera",
        "hook CanvasWillRender",
        "hook CanvasPrepareWorld",
        "hook CanvasPrepareCamera",
        "device BeginFrame",
        "rendering cameras",
        "hook CanvasRenderOverlay",
        "gui repaint",
        "device EndFrame",
        "device PresentFrame",
        "rendering sceneEndOfFrame",
        "rendering materialEndOfFrame",
        "app gameCenter",
    };
    EXPECT_EQ(PlayerLog(), expected);
    // The in-loop mark has to be dropped at the end of the frame, or the next frame would be
    // refused as a recursive call.
    EXPECT_FALSE(IsInPlayerLoop());
    EXPECT_EQ(GetPlayerFrameIndex() > 0, true);
}

TEST(PlayerRuntime, TimeScaleZeroGrantsNoFixedStepsButRunsTheZeroStep)
{
    PlayerHarness harness;
    HarnessData data;
    // The scale is written into the data folder, so it is in force from the first frame rather
    // than set afterwards.
    data.timeScale = 0.0f;
    ASSERT_TRUE(harness.Start(data));
    harness.FillRecordingHooks();
    for (int i = 0; i < 5; ++i)
        harness.Frame(0.1);
    // The first fixed frame grants its one step without advancing the clock. After that the game
    // time stands still at 0, so the fixed clock has nothing to catch up with.
    EXPECT_EQ(harness.device->presentedFixedSteps, (std::vector<int>{1, 0, 0, 0, 0}));
    // The zero step runs in all five frames, including the first, which also had a normal fixed
    // step. Frames are presented all the while.
    EXPECT_EQ(Count(PlayerLog(), "hook PhysicsZeroTimeStep"), 5);
    EXPECT_EQ(Count(PlayerLog(), "device PresentFrame"), 5);
    EXPECT_EQ(GetTimeManager().GetDynamicTime().curTime, 0.0);
}

TEST(PlayerRuntime, StallGrantsTheStepsThatFitTheCappedDelta)
{
    PlayerHarness harness;
    ASSERT_TRUE(harness.Start());
    harness.FillRecordingHooks();
    // Three frames get past the start: the first does not move time, the second advances one
    // nominal step of 0.02, and the third follows the real clock. Without them the long frame
    // below would be swallowed by the start rules instead of reaching the cap.
    harness.Frame(0.0);
    harness.Frame(0.02);
    harness.Frame(0.02);
    PlayerLog().clear();
    harness.device->presentedFixedSteps.clear();
    harness.Frame(2.0);
    ASSERT_EQ(harness.device->presentedFixedSteps.size(), 1u);
    const int steps = harness.device->presentedFixedSteps[0];
    // The 2 seconds are capped at 1/3 second, and 1/3 divided by 0.02 is 16.67. Whether 16 or 17
    // steps fit depends on what the fixed clock had left over from the frames before.
    EXPECT_TRUE(steps == 16 || steps == 17) << steps;
    EXPECT_EQ(Count(PlayerLog(), "hook PhysicsFixedStep"), steps);
    // The pre-fixed sync stands outside the step loop: once a frame, however many steps are
    // granted.
    EXPECT_EQ(Count(PlayerLog(), "hook PhysicsPreFixedSync"), 1);
}

TEST(PlayerRuntime, LostDeviceSkipsTheFrameAndRecursionIsRefused)
{
    PlayerHarness harness;
    ASSERT_TRUE(harness.Start());
    harness.FillRecordingHooks();
    LogCapture log;

    // The handler gives up: the frame is skipped and time does not move.
    harness.device->valid = false;
    harness.device->handlerAnswer = false;
    // A false answer means the frame was not run. The frame count below stays 0 because the skip
    // comes before the time update.
    EXPECT_FALSE(harness.Frame(0.1));
    EXPECT_FALSE(IsInPlayerLoop());
    EXPECT_EQ(GetTimeManager().GetFrameCount(), 0);
    EXPECT_TRUE(Says(log, "Skipped frame because GfxDevice is in invalid state (device lost)"));

    // Recovery on the first handler call renders normally.
    harness.device->handlerAnswer = true;
    harness.device->recoverAfter = 1;
    EXPECT_TRUE(harness.Frame(0.1));
    // One present in total: the skipped frame before this one presented nothing.
    EXPECT_EQ(harness.device->Count("PresentFrame"), 1);

    // A handler that always claims recovery cannot hang the render step.
    harness.device->valid = false;
    harness.device->recoverAfter = 0;
    harness.device->handlerCalls = 0;
    log.Clear();
    // Unlike the first case the frame itself runs and answers true, since the handler claims
    // recovery. Only the rendering is given up, which is why the message below reads "Skipped
    // rendering frame" and not "Skipped frame".
    EXPECT_TRUE(harness.Frame(0.1));
    // The bound covers the calls of the whole frame, which is why it allows one more than
    // kMaxDeviceRecoveryAttempts.
    EXPECT_LE(harness.device->handlerCalls, kMaxDeviceRecoveryAttempts + 1);
    EXPECT_TRUE(Says(log, "Skipped rendering frame because GfxDevice is in invalid state (device lost)"));
    harness.device->valid = true;

    // A loop started from inside a frame is refused; the outer frame completes.
    SetEarlyFrameHook([] { EXPECT_TRUE(PlayerLoop()); });
    log.Clear();
    // Earlier frames in this test have already been counted, so the check below compares against
    // this number.
    const int frames = GetTimeManager().GetFrameCount();
    EXPECT_TRUE(harness.Frame(0.1));
    EXPECT_TRUE(log.Contains("PlayerLoop called recursively!"));
    // One more and not two: the refused inner loop must not reach the time update.
    EXPECT_EQ(GetTimeManager().GetFrameCount(), frames + 1);
}

TEST(PlayerRuntime, PauseAndFocusSendTheirMessagesOnce)
{
    PlayerHarness harness;
    ASSERT_TRUE(harness.Start());
    harness.FillRecordingHooks();
    PlayerLog().clear();
    // Focus is lost before the pause and regained after it, so the expected list also fixes how
    // the two kinds of message interleave.
    SetPlayerFocus(false);
    SetPlayerPause(kPlayerPaused);
    // The second request asks for the state the player is already in, and must add neither a
    // message nor an audio call.
    SetPlayerPause(kPlayerPaused);
    EXPECT_EQ(GetPlayerState(), kPlayerPaused);
    // No frame runs while paused.
    EXPECT_TRUE(PlayerLoopStep());
    EXPECT_EQ(GetTimeManager().GetFrameCount(), 0);
    SetPlayerPause(kPlayerRunning);
    SetPlayerFocus(true);
    // The last number of each entry is the value passed on. The audio is switched before the
    // scripts hear of it, both when pausing and when resuming, and Player hears each message
    // before Keeper.
    const std::vector<std::string> expected = {
        "msg OnApplicationFocus Player 0", "msg OnApplicationFocus Keeper 0", "audio SetPause 1",
        "msg OnApplicationPause Player 1", "msg OnApplicationPause Keeper 1", "audio SetPause 0",
        "msg OnApplicationPause Player 0", "msg OnApplicationPause Keeper 0", "msg OnApplicationFocus Player 1",
        "msg OnApplicationFocus Keeper 1",
    };
    EXPECT_EQ(PlayerLog(), expected);

    // Turning run-in-background on resumes at once.
    SetPlayerPause(kPlayerPaused);
    // The setter itself resumes the player; the state is checked without a frame in between.
    SetRunInBackground(true);
    EXPECT_EQ(GetPlayerState(), kPlayerRunning);
    EXPECT_TRUE(GetRunInBackground());
}

TEST(PlayerRuntime, OldDataGetsNoFocusMessages)
{
    PlayerHarness harness;
    HarnessData data;
    // The version the data was written with decides about the focus messages, so only this field
    // differs from the usual data.
    data.engineVersion = "2.6.1f3";
    ASSERT_TRUE(harness.Start(data));
    PlayerLog().clear();
    SetPlayerFocus(true);
    SetPlayerPause(kPlayerPaused);
    EXPECT_EQ(harness.LogWith("msg OnApplicationFocus").size(), 0u);
    // Pause messages do not depend on that version: Player and Keeper still get one each.
    EXPECT_EQ(harness.LogWith("msg OnApplicationPause").size(), 2u);
}

TEST(PlayerRuntime, CallbackListsRunOnceGraphicsAreUpAndAfterALevelsObjectsLoad)
{
    // The callbacks are held in named variables because the same values are needed again to
    // unregister them at the end.
    const EngineCallback graphics = [] { PlayerLog().push_back("callbacks graphics"); };
    const EngineCallback level = [] { PlayerLog().push_back("callbacks level"); };
    // Both are registered before the harness starts, since the graphics list runs during the start
    // and would otherwise be missed.
    RegisterCallback(AfterGraphicsInitializedCallbacksSlot(), graphics);
    RegisterCallback(AfterLevelObjectsLoadedCallbacksSlot(), level);
    {
        PlayerHarness harness;
        ASSERT_TRUE(harness.Start());
        // Graphics come up before the first level loads.
        EXPECT_EQ(harness.LogWith("callbacks"), (std::vector<std::string>{"callbacks graphics", "callbacks level"}));
        PlayerLog().clear();
        PlayerLoadLevel(1, "level0", nullptr);
        // After the scripts hear of the level.
        const std::vector<std::string> heard = harness.LogWith("");
        const auto loaded = std::find(heard.begin(), heard.end(), "msg OnLevelWasLoaded Second 1");
        const auto called = std::find(heard.begin(), heard.end(), "callbacks level");
        EXPECT_NE(loaded, heard.end());
        EXPECT_NE(called, heard.end());
        // Comparing positions in the log proves the order: scripts first, then the engine's own
        // callbacks.
        EXPECT_LT(loaded - heard.begin(), called - heard.begin());
        // The log was cleared after the start, so this one entry belongs to the second load alone.
        EXPECT_EQ(std::count(heard.begin(), heard.end(), "callbacks level"), 1);
    }
    // The lists are shared by the whole process. Callbacks left in them would write into the logs
    // of later tests.
    UnregisterCallback(AfterGraphicsInitializedCallbacksSlot(), graphics);
    UnregisterCallback(AfterLevelObjectsLoadedCallbacksSlot(), level);
}

TEST(PlayerRuntime, LevelChangeKeepsDontDestroyOnLoadObjectsOnce)
{
    PlayerHarness harness;
    ASSERT_TRUE(harness.Start());
    // Two frames move the clock off 0 before the level change, so the zero time since level load
    // checked further down comes from the load itself.
    harness.Frame(0.0);
    harness.Frame(0.1);
    GameObject* keeper = static_cast<GameObject*>(harness.Find("Keeper"));
    ASSERT_NE(keeper, nullptr);
    const InstanceID keeperID = keeper->GetInstanceID();
    // The component's ID is taken now, to show later that a kept object keeps its components too.
    const InstanceID keeperTransformID = keeper->GetComponentAtIndex(0)->GetInstanceID();
    DontDestroyOnLoad(keeper);
    // Marking the same object twice must leave a single entry in the keep list.
    DontDestroyOnLoad(keeper);
    EXPECT_EQ(GetKeepList().size(), 1u);

    std::string levelPath, assetPath;
    int levelIndex = -1;
    // An index of -1 asks for a lookup by name, and "second" finds "Second", so case does not
    // matter. The file numbers lag by one: level 0 is mainData, so level 1 lies in level0, while
    // its shared assets carry the level's own index.
    ASSERT_TRUE(GetLevelPathAndAssetPath("second", -1, levelPath, assetPath, levelIndex));
    EXPECT_EQ(levelPath, "level0");
    EXPECT_EQ(assetPath, "sharedassets1.assets");
    EXPECT_EQ(levelIndex, 1);
    PlayerLog().clear();
    PlayerLoadLevel(levelIndex, levelPath, nullptr);

    // Player was not marked, so it goes away with the old level.
    EXPECT_EQ(harness.Find("Player"), nullptr);
    EXPECT_NE(harness.Find("Second"), nullptr);
    // The same pointer under the same ID: the object stayed in memory and was not written out and
    // created anew, so references to it remain valid.
    EXPECT_EQ(FindObjectByInstanceID(keeperID), keeper);
    EXPECT_NE(FindObjectByInstanceID(keeperTransformID), nullptr);
    // The kept mark is only held during the load.
    EXPECT_EQ(keeper->GetHideFlags() & 4, 0);
    EXPECT_EQ(GetKeepList().size(), 1u);
    EXPECT_EQ(GetLoadedLevelIndex(), 1);
    EXPECT_EQ(GetLoadedLevelName(), "Second");
    // Kept objects hear of the new level too, and before the level's own objects. Player is
    // already gone and hears nothing.
    EXPECT_EQ(harness.LogWith("msg OnLevelWasLoaded"),
              (std::vector<std::string>{"msg OnLevelWasLoaded Keeper 1", "msg OnLevelWasLoaded Second 1"}));
    EXPECT_EQ(GetTimeManager().GetTimeSinceLevelLoad(), 0.0f);

    // A second load keeps it again; a destroyed kept object leaves the list quietly.
    PlayerLoadLevel(0, "mainData", nullptr);
    EXPECT_EQ(FindObjectByInstanceID(keeperID), keeper);
    EXPECT_EQ(harness.Find("Second"), nullptr);
    // The object is destroyed while it is still in the keep list; the next load has to drop the
    // stale entry.
    DestroyGameObjectWithComponents(*keeper);
    PlayerLoadLevel(1, "level0", nullptr);
    EXPECT_TRUE(GetKeepList().empty());

    LogCapture log;
    EXPECT_FALSE(GetLevelPathAndAssetPath("Missing", -1, levelPath, assetPath, levelIndex));
    EXPECT_TRUE(log.Contains("Level 'Missing' (-1) couldn't be loaded because it has not been added to the build settings."));
}

TEST(PlayerRuntime, QuitRequestedDuringAFrameShutsDownCleanly)
{
    PlayerHarness harness;
    ASSERT_TRUE(harness.Start());
    // A step without a quit request answers true and leaves the engine running, which gives the
    // later false its meaning.
    EXPECT_TRUE(PlayerLoopStep());
    EXPECT_TRUE(IsEngineInitialized());
    SetEarlyFrameHook([] { GetInputManager().SetQuitRequested(true); });
    PlayerLog().clear();
    // The request is made inside this frame and obeyed by the same step: when it answers false,
    // the shut-down has already happened.
    EXPECT_FALSE(PlayerLoopStep());
    // The engine is already down, so the harness is told that its player no longer runs.
    harness.started = false;
    // Exactly one quit message: the shut-down must not announce itself twice.
    EXPECT_EQ(Count(PlayerLog(), "msg OnApplicationQuit Player"), 1);
    EXPECT_FALSE(IsEngineInitialized());
    EXPECT_EQ(GetPersistentManagerPtr(), nullptr);
    EXPECT_EQ(GetPlayerState(), kPlayerPaused);
    // Nothing answers once the engine is gone.
    EXPECT_TRUE(PlayerQuit());
}

TEST(PlayerRuntime, MissingMainDataStopsBeforeAnythingIsCreated)
{
    PlayerHarness harness;
    // Any persistent manager is removed first, so the null pointer checked below shows that the
    // failed start created none.
    CleanupPersistentManager();
    LogCapture log;
    EXPECT_FALSE(PlayerInitEngineNoGraphics(harness.folder, harness.folder));
    EXPECT_TRUE(Says(log, "No mainData file was found, quitting player!"));
    EXPECT_EQ(GetPersistentManagerPtr(), nullptr);
    // Quitting a player that never started sends nothing.
    EXPECT_TRUE(PlayerQuit());
}
