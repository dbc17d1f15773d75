// Input's, Gyroscope's, LocationService's and Compass's internal calls from
// scripts, on an input manager and a platform input record set up here.
#include <gtest/gtest.h>
#include <cstdio>
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/InputSensors.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Objects/ManagerContext.h"
#include "tests/NorvaEngine/Rendering/RenderBindingsHost.h"

namespace
{
// The platform's services as a running device reports them.
struct FakeServices
{
    // The starting values are chosen against what the tests expect: multi-touch and the gyroscope
    // are off, so finding them on later proves that a script's setter reached its hook.
    bool multiTouch = false;
    bool gyroEnabled = false;
    bool compassEnabled = true;
    int locationStatus = kSensorServiceRunning;
};
// Global because the hooks are lambdas without captures. It keeps its values between tests, so
// each test that fills the hooks assigns a new FakeServices first.
FakeServices s_Services;

PlatformSensorHooks RunningDeviceHooks()
{
    PlatformSensorHooks hooks;
    hooks.isGyroAvailable = [] { return true; };
    hooks.isGyroEnabled = [] { return s_Services.gyroEnabled; };
    hooks.setGyroEnabled = [](bool on) { s_Services.gyroEnabled = on; };
    hooks.getLocationStatus = [] { return s_Services.locationStatus; };
    // Stopping changes the status that getLocationStatus reports, so a script that stops the
    // service sees it stopped on its next query.
    hooks.stopLocationUpdates = [] { s_Services.locationStatus = kSensorServiceStopped; };
    hooks.isCompassEnabled = [] { return s_Services.compassEnabled; };
    hooks.setCompassEnabled = [](bool on) { s_Services.compassEnabled = on; };
    hooks.getJoystickCount = [] { return 2; };
    // snprintf cuts the name to the buffer's size and ends it with a zero. Any index but 0 gives
    // "Pad Two", which suits the count of two above.
    hooks.getJoystickName = [](int index, char* buffer, int size) {
        std::snprintf(buffer, size_t(size), "%s", index == 0 ? "Pad One" : "Pad Two");
    };
    hooks.getDeviceOrientation = [] { return 5; };
    hooks.getMultiTouchEnabled = [] { return s_Services.multiTouch; };
    hooks.setMultiTouchEnabled = [](bool on) { s_Services.multiTouch = on; };
    return hooks;
}

class InputBindings : public RenderBindingsTest
{
protected:
    void SetUp() override
    {
        RenderBindingsTest::SetUp();
        // Sensor and touch state is global, so it is reset before each test and does not carry
        // over from the one before.
        ResetInputSensors();
        ResetTouchInput();
        input = static_cast<InputManager*>(ProduceObject(kClassInputManager, 0, kMemManager, kCreateObjectDefault));
        input->Reset();
        SetManagerInContext(kInputManager, input);
    }
    void TearDown() override
    {
        // Taken out of the context before it is destroyed, so the context does not point to a dead
        // manager. The hooks are cleared too, because they would otherwise stay installed for
        // tests that expect no platform.
        SetManagerInContext(kInputManager, nullptr);
        DestroyObject(input);
        PlatformSensorHooksSlot().Clear();
        ShutdownTouchInput();
        ResetInputSensors();
        RenderBindingsTest::TearDown();
    }
    InputManager* input = nullptr;
};

TEST_F(InputBindings, KeysByCodeAndName)
{
    input->SetKeyState(32, 1);
    // Ending the frame separates a key that is already held, 32, from the two pressed in the
    // current frame, 97 and 323.
    input->InputEndFrame();
    input->SetKeyState(97, 1);
    input->SetKeyState(323, 1);
    EXPECT_EQ(Run("InputScenarios", "Keys"), "");
}

TEST_F(InputBindings, TheLargestAxisOfANameWins)
{
    // Removes the axes already present, so just the two named "Horizontal" compete. Their signs
    // differ, so the larger magnitude (-0.7) and the larger value (0.3) are different answers.
    input->GetAxes().clear();
    for (float value : {0.3f, -0.7f})
    {
        InputAxis axis("Horizontal");
        axis.value = value;
        input->GetAxes().push_back(axis);
    }
    EXPECT_EQ(Run("InputScenarios", "AxesOfOneName"), "");
}

TEST_F(InputBindings, TextAndFlags)
{
    // Three bytes of UTF-8 for two characters, so a conversion byte by byte would give the script
    // a string of the wrong length.
    input->SetInputString("h\xc3\xa9");
    input->SetMouseScrollDelta(Vector2f(0.5f, -2.0f));
    input->SetKeyState(32, 1);
    ASSERT_EQ(Run("InputScenarios", "TextAndFlags"), "");
    // These two were set by the script; the mode 17 shows that the number is stored as given.
    EXPECT_FALSE(input->GetSimulateMouseWithTouches());
    EXPECT_EQ(input->GetIMECompositionMode(), 17);
}

TEST_F(InputBindings, TouchesAndAccelerationOfTheFrame)
{
    // One finger down in a 100 x 100 point view over a 100 x 100 pixel screen.
    int finger = 0;
    PlatformTouch touch;
    // The finger is identified by address alone, and the same address must appear in the list of
    // all touches below. Equal view and screen sizes keep the scale at 1.
    touch.identity = &finger;
    touch.phase = kTouchBegan;
    touch.tapCount = 2;
    touch.location = touch.previousLocation = Vector2f(10, 75);
    touch.viewSize = Vector2f(100, 100);
    const void* all[] = {&finger};
    HandleTouches(&touch, 1, all, 1, Vector2f(100, 100));
    // Follows HandleTouches, since the snapshot is built from the touches handled so far.
    UpdateTouchSnapshot(100.0f);
    QueueAccelerationEvent(0.0f, -1.0f, 0.0f, 1.0);
    // The time stamps lie 0.125 apart, a value that binary floating point holds exactly.
    QueueAccelerationEvent(0.5f, 0.0f, 0.0f, 1.125);
    s_Services = FakeServices();
    PlatformSensorHooksSlot().Fill(RunningDeviceHooks());
    ASSERT_EQ(Run("InputScenarios", "TouchesAndAcceleration"), "");
    EXPECT_TRUE(s_Services.multiTouch);
}

TEST_F(InputBindings, SensorServicesWithoutThePlatform)
{
    // No hooks are filled here, so the services answer as they do with no platform behind them.
    ASSERT_EQ(Run("InputScenarios", "SensorServices"), "");
    // The fix was read while the service was stopped.
    EXPECT_TRUE(RenderBindingsLog().Printed("Location service updates are not enabled."));
}

TEST_F(InputBindings, RunningSensorServices)
{
    s_Services = FakeServices();
    PlatformSensorHooksSlot().Fill(RunningDeviceHooks());
    // Fix, heading and attitude are stored before the scenario runs, as it only reads them. The
    // fractions, such as 48.5 and -3.25, are exact in a float, so they survive the conversion
    // unchanged.
    SetLastLocation({12.5, 48.5f, -3.25f, 100.0f, 3.0f, 4.0f});
    SetLastHeading(80.0f, 90.0f, Vector3f(1, 2, 3), 12.5);
    SetAttitude(Quaternionf(0, 0, 1, 0));
    ASSERT_EQ(Run("InputScenarios", "RunningServices"), "");
    // The counterpart of the previous test: with the status reported as running, reading the fix
    // must not print the warning.
    EXPECT_FALSE(RenderBindingsLog().Printed("Location service updates are not enabled."));
    EXPECT_TRUE(s_Services.gyroEnabled);
}
}
