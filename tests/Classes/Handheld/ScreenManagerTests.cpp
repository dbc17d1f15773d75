// The shell's screen manager: the view's surface reports, resolution and
// orientation requests, the idle timer, and the managed Screen on top of it.
#include <gtest/gtest.h>
#include "Classes/DeviceSettings.h"
#include "Classes/EngineHooks.h"
#include "Classes/ScreenManagerIPhone.h"
#include "Platform/App/Application.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelHost.h"

namespace
{
// Checks the screen manager from both sides: native calls that stand for the view's surface
// reports, and managed scenarios reading Screen. A report sets size and orientation, while a
// resolution request is first recorded in the shared screen state and shapes the rendered size
// from the following report on. Screen state and the application's idle timer flag are shared
// between tests, so the fixture resets them before and after each one. It keeps a plain pointer to
// the manager it registers with InitScreenManager and pairs that with CleanupScreenManager.
class ShellScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetScreenState();
        m_Screen = new ScreenManagerIPhone();
        InitScreenManager(m_Screen);
        ShellApplication::Shared().setIdleTimerDisabled(false);
    }
    void TearDown() override
    {
        CleanupScreenManager();
        ResetScreenState();
        ShellApplication::Shared().setIdleTimerDisabled(false);
    }
    ScreenManagerIPhone* m_Screen = nullptr;
};

// Returns the scenario's report; the tests take an empty string as success.
std::string RunScreen(const char* method)
{
    std::string result;
    RunCollectorUnsafe([&] { result = RunScenario("ScreenScenarios", method); });
    return result;
}
}

TEST_F(ShellScreen, TheSurfaceAspectCorrectsTheReportedOrientation)
{
    struct Case
    {
        int width, height, orientation, expected;
    };
    // Orientations 1 and 2 are upright, 3 and 4 sideways. When the surface's shape contradicts the
    // report, the shape wins: 1 becomes 3 and 2 becomes 4 on a wide surface, 3 becomes 2 and 4
    // becomes 1 on a tall one. The mapping is not its own inverse, since 1 goes to 3 but 3 goes to
    // 2. A square surface contradicts nothing, so 4 stays 4.
    const Case cases[] = {
        {1024, 768, 1, 3}, {1024, 768, 2, 4}, {768, 1024, 3, 2}, {768, 1024, 4, 1},
        {768, 1024, 1, 1}, {1024, 768, 3, 3}, {768, 768, 4, 4},
    };
    for (const Case& c : cases)
    {
        SetScreenSizeAndOrientation(c.width, c.height, c.orientation);
        EXPECT_EQ(c.expected, m_Screen->GetScreenOrientation()) << c.width << "x" << c.height << " as " << c.orientation;
        // Correction touches the orientation alone; width and height stay as reported.
        EXPECT_EQ(c.width, m_Screen->GetWidth());
        EXPECT_EQ(c.height, m_Screen->GetHeight());
    }
}

TEST_F(ShellScreen, ARequestIsTurnedToTheRequestedOrCurrentOrientation)
{
    struct Case
    {
        int requested, current, width, height, storedWidth, storedHeight;
    };
    // An explicit orientation outranks the current one: asking for 1 while the screen is at 3
    // turns 960x640 into 640x960. A size that already has the wanted shape is left as it is.
    const Case cases[] = {
        {3, 1, 768, 1024, 1024, 768}, // landscape asked for
        {5, 3, 768, 1024, 1024, 768}, // automatic rotation takes the current one
        {5, 1, 768, 1024, 768, 1024}, {1, 3, 960, 640, 640, 960},
        {2, 1, 640, 960, 640, 960},   {3, 1, 0, 0, 0, 0}, // no request: kept as given, never turned
        {3, 1, -1, 480, -1, 480},
    };
    for (const Case& c : cases)
    {
        // Clears the size and orientation recorded by the previous row, which would otherwise
        // carry over into this one.
        ResetScreenState();
        // The surface's shape is chosen to agree with c.current, so the aspect correction leaves
        // that orientation alone.
        SetScreenSizeAndOrientation(c.current >= 3 ? 1024 : 768, c.current >= 3 ? 768 : 1024, c.current);
        // Set before the size, so that the turning under test happens in RequestResolution.
        // Turning a size that is already recorded has its own test below.
        m_Screen->SetRequestedOrientation(c.requested);
        m_Screen->RequestResolution(c.width, c.height, 1, -1);
        EXPECT_EQ(c.storedWidth, GetScreenState().requestedWidth) << c.width << "x" << c.height << " asking " << c.requested;
        EXPECT_EQ(c.storedHeight, GetScreenState().requestedHeight) << c.width << "x" << c.height << " asking " << c.requested;
    }
}

TEST_F(ShellScreen, TheRequestedSizeIsRenderedFromTheNextSurfaceReport)
{
    SetScreenSizeAndOrientation(1024, 768, 3);
    RequestResolution(480, 320);
    EXPECT_EQ(1024, m_Screen->GetWidth()) << "not before the view reports again";
    // The request can be read back at once, although GetWidth still answers with the old size.
    int width = 0, height = 0;
    GetRequestedRenderingSize(width, height);
    EXPECT_EQ(480, width);
    EXPECT_EQ(320, height);
    // The same surface size is reported again; the report itself is what makes the manager take up
    // 480x320.
    SetScreenSizeAndOrientation(1024, 768, 3);
    EXPECT_EQ(480, m_Screen->GetWidth());
    EXPECT_EQ(320, m_Screen->GetHeight());

    // 0 x 0 clears the request: back to the surface's size at the next report.
    RequestResolution(0, 0);
    SetScreenSizeAndOrientation(1024, 768, 3);
    EXPECT_EQ(1024, m_Screen->GetWidth());
    EXPECT_EQ(768, m_Screen->GetHeight());
}

TEST_F(ShellScreen, SettingTheOrientationTurnsARecordedSizeButAutomaticRotationDoesNot)
{
    SetScreenSizeAndOrientation(768, 1024, 1);
    m_Screen->SetRequestedOrientation(1);
    m_Screen->RequestResolution(640, 960, 1, -1);
    // Orientation 4 is sideways, so the recorded 640x960 is swapped to 960x640 without a new
    // request.
    m_Screen->SetRequestedOrientation(4);
    EXPECT_EQ(960, GetScreenState().requestedWidth);
    EXPECT_EQ(640, GetScreenState().requestedHeight);
    // Automatic rotation names no shape to turn to, so the recorded size stays until 2 asks for an
    // upright one again.
    m_Screen->SetRequestedOrientation(5);
    EXPECT_EQ(960, GetScreenState().requestedWidth);
    EXPECT_EQ(5, m_Screen->GetRequestedOrientation());
    EXPECT_EQ(5, GetRequestedOrientation());
    m_Screen->SetRequestedOrientation(2);
    EXPECT_EQ(640, GetScreenState().requestedWidth);
    EXPECT_EQ(960, GetScreenState().requestedHeight);
}

TEST_F(ShellScreen, FixedAnswersOfThisPlatform)
{
    SetScreenSizeAndOrientation(768, 1024, 1);
    const ScreenResolution current = m_Screen->GetCurrentResolution();
    EXPECT_EQ(768, current.width);
    EXPECT_EQ(1024, current.height);
    EXPECT_EQ(60, current.refreshRate);
    EXPECT_EQ(GetDeviceDPI(), m_Screen->GetDPI());

    // The printed line is the call's whole expected effect: the orientation is still 1 afterwards,
    // not the 3 passed in.
    testing::internal::CaptureStdout();
    m_Screen->SetScreenOrientation(3);
    EXPECT_EQ("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ(1, m_Screen->GetScreenOrientation());
}

TEST_F(ShellScreen, SleepTimeoutIsTheIdleTimer)
{
    EXPECT_EQ(15, m_Screen->GetScreenTimeout());
    m_Screen->SetScreenTimeout(-1);
    EXPECT_TRUE(ShellApplication::Shared().idleTimerDisabled());
    EXPECT_EQ(-1, m_Screen->GetScreenTimeout());
    // The number itself is not kept: 0 enables the idle timer and reads back as 15, the answer
    // given whenever the timer is enabled, while -1 stands for a disabled one.
    m_Screen->SetScreenTimeout(0);
    EXPECT_FALSE(ShellApplication::Shared().idleTimerDisabled());
    EXPECT_EQ(15, m_Screen->GetScreenTimeout());
}

TEST_F(ShellScreen, ScriptsSeeTheShellsScreen)
{
    SetScreenSizeAndOrientation(768, 1024, 1);
    ASSERT_EQ(RunScreen("RequestPortraitSizeInLandscape"), "");
    // The script's request is stored already turned to landscape, before the view has reported
    // anything.
    EXPECT_EQ(960, GetScreenState().requestedWidth);
    EXPECT_EQ(640, GetScreenState().requestedHeight);
    // The view turns and reports its surface.
    SetScreenSizeAndOrientation(1024, 768, 3);
    ASSERT_EQ(RunScreen("ReadLandscapeSize"), "");
    ASSERT_EQ(RunScreen("TurnToPortrait"), "");
    // The script's turn needs a surface report of its own before the portrait size can be read.
    SetScreenSizeAndOrientation(768, 1024, 1);
    ASSERT_EQ(RunScreen("ReadPortraitSize"), "");

    ASSERT_EQ(RunScreen("SleepTimeoutDrivesTheIdleTimer"), "");
    EXPECT_TRUE(ShellApplication::Shared().idleTimerDisabled());
    ASSERT_EQ(RunScreen("AnyOtherTimeoutEnablesIt"), "");
    EXPECT_FALSE(ShellApplication::Shared().idleTimerDisabled());
}
