// Handheld's activity indicator and display-buffer calls made from scripts in
// the embedded runtime with the real NorvaEngine.dll and the shell's calls.
#include <gtest/gtest.h>
#include <mono/metadata/threads.h>
#include "Classes/SplashScreen.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ManagerContext.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelHost.h"

namespace
{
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

// Data without player settings: the style reads as none and nothing is shown.
TEST(Handheld, WithoutPlayerSettingsNothingIsShown)
{
    HideActivityIndicator();
    ASSERT_EQ(RunHandheld("StartWithoutSettings"), "");
    EXPECT_EQ(GetActivityIndicator(), nullptr);
}
}
