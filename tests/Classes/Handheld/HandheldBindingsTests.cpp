// Handheld's activity indicator, display-buffer and shader-cache calls made
// from scripts in the embedded runtime with the real NorvaEngine.dll and the
// shell's calls.
#include <gtest/gtest.h>
#include <mono/metadata/threads.h>
#include <cstdlib>
#include <set>
#include "Classes/SplashScreen.h"
#include "tests/Support/HeadlessGLContext.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/PlatformFolders.h"
#include "Runtime/GraphicsDevices/gles/GLESCapabilities.h"
#include "Runtime/GraphicsDevices/gles/ProgramBinaryCacheGLES.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ManagerContext.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelHost.h"

namespace
{
// Runs script scenarios and then checks the native state they should have changed: the indicator,
// the PlayerSettings fields and the cache folder. This static registers the scripting host before
// the tests start, and gtest owns the environment object. RunHandheld returns an empty string when
// a scenario passes. The fixture supplies the PlayerSettings object that the style and buffer
// depth are stored in; the plain tests do without it.
const ::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new ObjectModelHostEnvironment(NORVA_HANDHELD_MANAGED_DIR, "HandheldScripts"));

// A failed assertion's text is made by managed code that may collect.
std::string RunHandheld(const char* method)
{
    std::string result;
    RunCollectorUnsafe([&] { result = RunScenario("HandheldScenarios", method); });
    return result;
}

class HandheldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HideActivityIndicator();
        m_Settings = static_cast<PlayerSettings*>(ProduceObject(kClassPlayerSettings, 0, kMemManager, kCreateObjectDefault));
        SetManagerInContext(kPlayerSettings, m_Settings);
    }
    void TearDown() override
    {
        // The indicator is process-wide, and a start while one is showing keeps its style, so a
        // leftover would spoil the next test.
        HideActivityIndicator();
        SetManagerInContext(kPlayerSettings, nullptr);
        DestroyObject(m_Settings);
    }
    PlayerSettings* m_Settings = nullptr;
};

TEST_F(HandheldTest, StartShowsOneIndicatorInTheStyleChosenBeforeIt)
{
    ASSERT_EQ(RunHandheld("ChooseGrayAndStart"), "");
    EXPECT_EQ(m_Settings->iosShowActivityIndicatorOnLoading, 2);
    ASSERT_NE(GetActivityIndicator(), nullptr);
    EXPECT_EQ(GetActivityIndicatorStyle(), 2);
    EXPECT_TRUE(GetActivityIndicator()->isAnimating());

    ASSERT_EQ(RunHandheld("ChooseWhiteAndStartAgain"), "");
    // The choice of white has no effect on the indicator already showing. It is only picked up by
    // a start that follows a stop.
    EXPECT_EQ(GetActivityIndicatorStyle(), 2);

    ASSERT_EQ(RunHandheld("Stop"), "");
    EXPECT_EQ(GetActivityIndicator(), nullptr);
    // The next start takes the style chosen since.
    ASSERT_EQ(RunHandheld("ChooseWhiteAndStartAgain"), "");
    EXPECT_EQ(GetActivityIndicatorStyle(), 1);
    ASSERT_EQ(RunHandheld("StopTwice"), "");
    EXPECT_EQ(GetActivityIndicator(), nullptr);
}

TEST_F(HandheldTest, DontShowStartsNothing)
{
    ASSERT_EQ(RunHandheld("ChooseNoneAndStart"), "");
    EXPECT_EQ(GetActivityIndicator(), nullptr);
}

TEST_F(HandheldTest, DisplayBufferDepthIsStoredInThePlayerSettings)
{
    ASSERT_EQ(RunHandheld("Use16BitDisplayBuffer"), "");
    EXPECT_FALSE(m_Settings->use32BitDisplayBuffer);
}

// The program binary cache of a GLES 3 context: the script's call empties its folder.
TEST(Handheld, ClearShaderCacheEmptiesTheCacheFolder)
{
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/norva-handheld-cache-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    SetUserCachesDirectory(root);
    // The final 0 keeps a platform already chosen in the environment.
    setenv("EGL_PLATFORM", "surfaceless", 0);
    bool cached = false;
    {
        HeadlessGLContext context(3, 16, 16);
        if (context.IsValid())
        {
            // FinishGLES3Capabilities fills in the shared capabilities, so they are saved and put
            // back for other tests. The folder it sets up is still used after the context is gone.
            const GfxCapabilitiesGLES saved = GetGLESCapabilities();
            FinishGLES3Capabilities(GetGLESCapabilities());
            cached = GetGLESCapabilities().hasProgramBinaryCache;
            GetGLESCapabilities() = saved;
        }
    }
    const std::string folder = GetProgramBinaryCacheFolder();
    if (cached)
    {
        EXPECT_EQ(folder, root + "/NorvaShaderCache/");
        // The literal is split because the b of "binary" is a hex digit and would be read as part
        // of the last escape. The length is given as 4 + 6 = 10, since the zero bytes would end a
        // C string early.
        ASSERT_TRUE(
            WriteBufferToFile("\x01\x00\x00\x00"
                              "binary",
                              10, folder + "0123456789abcdef0123456789abcdef"));
        ASSERT_EQ(RunHandheld("ClearShaderCache"), "");
        std::set<std::string> files;
        ListDirectory(folder, files);
        EXPECT_TRUE(IsDirectoryCreated(folder));
        EXPECT_TRUE(files.empty());
    }
    SetUserCachesDirectory(std::string());
    // Cleaning up comes before the skip, because GTEST_SKIP returns from the test.
    DeleteFileOrDirectory(root);
    if (!cached)
        GTEST_SKIP() << "no GLES 3 context with program binaries";
}

// Data without player settings: the style reads as none and nothing is shown.
TEST(Handheld, WithoutPlayerSettingsNothingIsShown)
{
    HideActivityIndicator();
    ASSERT_EQ(RunHandheld("StartWithoutSettings"), "");
    EXPECT_EQ(GetActivityIndicator(), nullptr);
}
}
