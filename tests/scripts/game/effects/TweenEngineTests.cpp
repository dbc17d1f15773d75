// The tween engine and the delayed self-destroy component under the engine
// host with stepped frames: the NUnit fixtures run by the engine's test runner
// on a 64 x 48 screen with the audio kit on a stepped sink, and the table of
// every easing curve checked by numpy against a float32 reference.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include "Runtime/Graphics/ScreenManager.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelHost.h"
#include "tests/scripts/game/effects/TweenHost.h"

namespace
{
std::string gScratch;

class TweenEngineEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        char folder[] = "/tmp/norva-tween-engine-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        gScratch = folder;
        setenv("NORVA_TWEEN_CURVE_TABLE", (gScratch + "/curves.txt").c_str(), 1);
        std::string error;
        ASSERT_TRUE(StartTweenHost(NORVA_GAME_SCRIPTS_MANAGED_DIR, "GameScriptFixtures", error)) << error;
        InitScreenManager();
        GetScreenManager().SetSizeFromFloats(64.0f, 48.0f);
    }
    void TearDown() override
    {
        CleanupScreenManager();
        StopTweenHost();
        std::error_code ignored;
        std::filesystem::remove_all(gScratch, ignored);
    }
};

const ::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new TweenEngineEnvironment);

std::string RunUnsafe(const char* className, const char* method)
{
    std::string result;
    RunCollectorUnsafe([&] { result = RunScenario(className, method); });
    return result;
}
}

TEST(TweenEngine, CurvesEqualTheFloat32Reference)
{
    ASSERT_EQ(RunUnsafe("TweenCurveTests", "WriteTable"), "");
    const std::string command =
        std::string(NORVA_NUMPY_PYTHON " " NORVA_TWEEN_TEST_DIR "/check_tween_curves.py ") + gScratch + "/curves.txt";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
}

TEST(TweenEngine, CurvesAndTweenMath) { ExpectEngineFixturePasses("TweenCurveTests"); }
TEST(TweenEngine, Arguments) { ExpectEngineFixturePasses("TweenArgumentTests"); }
TEST(TweenEngine, Component) { ExpectEngineFixturePasses("TweenComponentTests"); }
TEST(TweenEngine, Targets) { ExpectEngineFixturePasses("TweenTargetTests"); }
TEST(TweenEngine, Operations) { ExpectEngineFixturePasses("TweenOperationTests"); }
TEST(TweenEngine, Nudges) { ExpectEngineFixturePasses("TweenNudgeTests"); }
TEST(TweenEngine, Paths) { ExpectEngineFixturePasses("TweenPathTests"); }
TEST(TweenEngine, FadeOverlay) { ExpectEngineFixturePasses("TweenOverlayTests"); }
TEST(TweenEngine, DelayedDestroy) { ExpectEngineFixturePasses("DelayedDestroyTests"); }
