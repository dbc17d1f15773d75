// Input's, Gyroscope's, LocationService's and Compass's internal calls from
// scripts, on an input manager and a platform input record set up here.
#include <gtest/gtest.h>
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/InputSensors.h"
#include "Runtime/Objects/ManagerContext.h"
#include "tests/NorvaEngine/Rendering/RenderBindingsHost.h"

namespace
{
class InputBindings : public RenderBindingsTest
{
protected:
    void SetUp() override
    {
        RenderBindingsTest::SetUp();
        ResetInputSensors();
        input = static_cast<InputManager*>(ProduceObject(kClassInputManager, 0, kMemManager, kCreateObjectDefault));
        input->Reset();
        SetManagerInContext(kInputManager, input);
    }
    void TearDown() override
    {
        SetManagerInContext(kInputManager, nullptr);
        DestroyObject(input);
        ResetInputSensors();
        RenderBindingsTest::TearDown();
    }
    InputManager* input = nullptr;
};

TEST_F(InputBindings, KeysByCodeAndName)
{
    input->SetKeyState(32, 1);
    input->InputEndFrame();
    input->SetKeyState(97, 1);
    input->SetKeyState(323, 1);
    EXPECT_EQ(Run("InputScenarios", "Keys"), "");
}

TEST_F(InputBindings, TheLargestAxisOfANameWins)
{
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
    input->SetInputString("h\xc3\xa9");
    input->SetMouseScrollDelta(Vector2f(0.5f, -2.0f));
    input->SetKeyState(32, 1);
    ASSERT_EQ(Run("InputScenarios", "TextAndFlags"), "");
    EXPECT_FALSE(input->GetSimulateMouseWithTouches());
    EXPECT_EQ(input->GetIMECompositionMode(), 17);
}

TEST_F(InputBindings, TouchesAndAccelerationOfTheFrame)
{
    InputSensors& sensors = GetInputSensors();
    TouchRecord touch;
    touch.fingerId = 7;
    touch.position = Vector2f(10, 20);
    touch.rawPosition = Vector2f(11, 21);
    touch.positionDelta = Vector2f(1, -1);
    touch.timeDelta = 0.25f;
    touch.tapCount = 2;
    touch.phase = 1;
    sensors.touches = {touch, touch};
    sensors.touchMissing = {false, true};
    sensors.acceleration = Vector3f(0, -1, 0);
    sensors.accelerationEvents = {{Vector3f(0, -1, 0), 0.0625f}, {Vector3f(0.5f, 0, 0), 0.125f}};
    sensors.joystickNames = {"Pad One", "Pad Two"};
    sensors.deviceOrientation = 5;
    ASSERT_EQ(Run("InputScenarios", "TouchesAndAcceleration"), "");
    EXPECT_TRUE(sensors.orientationNotificationsOn);
}

TEST_F(InputBindings, SensorServicesOfTheStandIn)
{
    ASSERT_EQ(Run("InputScenarios", "SensorServices"), "");
    const InputSensors& sensors = GetInputSensors();
    EXPECT_EQ(sensors.desiredAccuracy, 5.0f);
    EXPECT_EQ(sensors.distanceFilter, 20.0f);
    EXPECT_TRUE(sensors.locationAuthorizationRequested);
    // The fix was read while the service was stopped.
    EXPECT_TRUE(RenderBindingsLog().Printed("Location service updates are not enabled."));
}

TEST_F(InputBindings, RunningSensorServices)
{
    InputSensors& sensors = GetInputSensors();
    sensors.locationStatus = kSensorServiceRunning;
    sensors.lastLocation = {12.5, 48.5f, -3.25f, 100.0f, 3.0f, 4.0f};
    sensors.headingAvailable = true;
    sensors.headingStatus = kSensorServiceRunning;
    sensors.compass.trueHeading = 90.0f;
    sensors.compass.rawVector = Vector3f(1, 2, 3);
    sensors.hasGyroscope = true;
    sensors.attitude = Quaternionf(0, 0, 1, 0);
    ASSERT_EQ(Run("InputScenarios", "RunningServices"), "");
    EXPECT_FALSE(RenderBindingsLog().Printed("Location service updates are not enabled."));
    EXPECT_TRUE(sensors.gyroUpdatesRunning);
}
}
