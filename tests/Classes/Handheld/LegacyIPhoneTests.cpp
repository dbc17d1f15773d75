// The older iPhoneInput and iPhoneSettings classes from scripts in the embedded
// runtime: the shell's touches, acceleration events, screen and idle timer,
// read through them and through their newer namesakes.
#include <gtest/gtest.h>
#include "Classes/ScreenManagerIPhone.h"
#include "Classes/EngineHooks.h"
#include "Platform/App/Application.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/InputSensors.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ManagerContext.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelHost.h"
#include "tests/Support/LogCapture.h"

namespace
{
std::string RunLegacy(const char* method)
{
    std::string result;
    RunCollectorUnsafe([&] { result = RunScenario("LegacyIPhoneScenarios", method); });
    return result;
}

class LegacyIPhone : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetScreenState();
        m_Screen = new ScreenManagerIPhone();
        InitScreenManager(m_Screen);
        SetScreenSizeAndOrientation(640, 960, 1);
        ResetInputSensors();
        ResetTouchInput();
        m_Input = static_cast<InputManager*>(ProduceObject(kClassInputManager, 0, kMemManager, kCreateObjectDefault));
        m_Input->Reset();
        SetManagerInContext(kInputManager, m_Input);
    }
    void TearDown() override
    {
        SetManagerInContext(kInputManager, nullptr);
        DestroyObject(m_Input);
        ShutdownTouchInput();
        ResetInputSensors();
        CleanupScreenManager();
        ResetScreenState();
        ShellApplication::Shared().setIdleTimerDisabled(false);
    }
    ScreenManagerIPhone* m_Screen = nullptr;
    InputManager* m_Input = nullptr;
};

TEST_F(LegacyIPhone, TouchesAndAccelerationAreTheInputs)
{
    // Three fingers go down in a 100 x 100 point view over a 100 x 100 pixel
    // screen; in the next frame the third moves 5 right and 3 down.
    int fingers[3] = {};
    const void* all[] = {&fingers[0], &fingers[1], &fingers[2]};
    PlatformTouch touches[3];
    for (int i = 0; i < 3; ++i)
    {
        touches[i].identity = &fingers[i];
        touches[i].phase = kTouchBegan;
        touches[i].location = touches[i].previousLocation = Vector2f(10.0f + 20.0f * float(i), 50.0f);
        touches[i].viewSize = Vector2f(100, 100);
    }
    HandleTouches(touches, 3, all, 3, Vector2f(100, 100));
    UpdateTouchSnapshot(100.0f);
    PlatformTouch moved = touches[2];
    moved.phase = kTouchMoved;
    moved.timestamp = 0.25;
    moved.location = Vector2f(moved.previousLocation.x + 5.0f, moved.previousLocation.y + 3.0f);
    HandleTouches(&moved, 1, all, 3, Vector2f(100, 100));
    UpdateTouchSnapshot(100.0f);
    QueueAccelerationEvent(0.0f, -1.0f, 0.0f, 1.0);
    QueueAccelerationEvent(0.5f, 0.0f, -1.0f, 1.125);
    EXPECT_EQ(RunLegacy("TouchesAndAccelerationAreTheInputs"), "");
}

TEST_F(LegacyIPhone, SettingsAreTheScreensAndTheDevices)
{
    LogCapture log;
    ASSERT_EQ(RunLegacy("SettingsAreTheScreensAndTheDevices"), "");
    EXPECT_NE(log.Console().find("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n"), std::string::npos) << log.Console();
    EXPECT_EQ(m_Screen->GetScreenOrientation(), 1);
    // A screen that may not darken keeps the idle timer off.
    EXPECT_TRUE(ShellApplication::Shared().idleTimerDisabled());
    ASSERT_EQ(RunLegacy("LetTheScreenDarken"), "");
    EXPECT_FALSE(ShellApplication::Shared().idleTimerDisabled());

    ASSERT_EQ(RunLegacy("RequestLandscapeLeft"), "");
    EXPECT_EQ(m_Screen->GetRequestedOrientation(), 3);
}
}
