// Keys, axes, touches, the accelerometer and the sensor services from scripts;
// the native side sets the state first.
using System;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class InputScenarios
    {
        static void ExpectRaise(string message, TestDelegate call)
        {
            NorvaException e = Assert.Throws<NorvaException>(call);
            Assert.AreEqual(message, e.Message);
        }

        // Space (32) held, "a" (97) pressed this frame, mouse button 0 (323) held.
        public static void Keys()
        {
            Assert.IsFalse(Input.GetKey(0));
            Assert.IsFalse(Input.GetKeyDown(0));
            foreach (int key in new int[] { 570, -1, 100000, int.MinValue })
            {
                ExpectRaise("Invalid KeyCode enum.", () => Input.GetKey(key));
                ExpectRaise("Invalid KeyCode enum.", () => Input.GetKeyDown(key));
                ExpectRaise("Invalid KeyCode enum.", () => Input.GetKeyUp(key));
            }
            Assert.IsTrue(Input.GetKey(32));
            Assert.IsFalse(Input.GetKeyDown(32));
            Assert.IsTrue(Input.GetKey("space"));
            Assert.IsTrue(Input.GetKey("a"));
            Assert.IsTrue(Input.GetKeyDown("a"));
            Assert.IsFalse(Input.GetKeyUp("a"));
            Assert.IsTrue(Input.GetKey(569) == false);
            ExpectRaise("Input Key named: no such key is unknown", () => Input.GetKey("no such key"));
            ExpectRaise("Input Key named: no such key is unknown", () => Input.GetKeyDown("no such key"));
            Assert.IsTrue(Input.anyKey);
            Assert.IsTrue(Input.anyKeyDown);

            Assert.IsTrue(Input.GetMouseButton(0));
            Assert.IsFalse(Input.GetMouseButton(1));
            // Key codes 323 + n outside the key table answer false.
            foreach (int button in new int[] { 247, 1000, -324, -400, int.MaxValue, int.MinValue })
            {
                Assert.IsFalse(Input.GetMouseButton(button));
                Assert.IsFalse(Input.GetMouseButtonDown(button));
                Assert.IsFalse(Input.GetMouseButtonUp(button));
            }
        }

        // Two axes named "Horizontal" at 0.3 and -0.7.
        public static void AxesOfOneName()
        {
            Assert.AreEqual(-0.7f, Input.GetAxis("Horizontal"));
            Assert.AreEqual(0f, Input.GetAxis("No Such Axis"));
            Assert.IsFalse(Input.GetButton("No Such Axis"));
            Assert.IsFalse(Input.GetButtonDown("No Such Axis"));
        }

        public static void TextAndFlags()
        {
            Assert.AreEqual("hé", Input.inputString);
            Input.simulateMouseWithTouches = false;
            Assert.IsFalse(Input.simulateMouseWithTouches);
            Input.imeCompositionMode = (IMECompositionMode)17;
            Assert.AreEqual(17, (int)Input.imeCompositionMode);
            Input.compositionCursorPos = new Vector2(3, 4);
            Assert.AreEqual(new Vector2(3, 4), Input.compositionCursorPos);
            Assert.AreEqual(new Vector2(0.5f, -2f), Input.mouseScrollDelta);
            Input.ResetInputAxes();
            Assert.IsTrue(Input.GetKey(32));
        }

        // Two touches, the second one the layer cannot produce; two acceleration events.
        public static void TouchesAndAcceleration()
        {
            Assert.AreEqual(1, Input.touchCount);
            Touch touch = Input.GetTouch(0);
            Assert.AreEqual(0, touch.fingerId);
            Assert.AreEqual(new Vector2(10, 25), touch.position);
            Assert.AreEqual(new Vector2(10, 75), touch.rawPosition);
            Assert.AreEqual(2, touch.tapCount);
            Assert.AreEqual(TouchPhase.Began, touch.phase);
            ExpectRaise("Index out of bounds.", () => Input.GetTouch(Input.touchCount));
            ExpectRaise("Index out of bounds.", () => Input.GetTouch(-1));

            Assert.AreEqual(new Vector3(0.5f, 0, 0), Input.acceleration);
            Assert.AreEqual(2, Input.accelerationEventCount);
            AccelerationEvent second = Input.GetAccelerationEvent(1);
            Assert.AreEqual(new Vector3(0.5f, 0, 0), second.acceleration);
            Assert.AreEqual(0.125f, second.deltaTime);
            ExpectRaise("Index out of bounds.", () => Input.GetAccelerationEvent(2));
            ExpectRaise("Index out of bounds.", () => Input.GetAccelerationEvent(-1));

            CollectionAssert.AreEqual(new string[] { "Pad One", "Pad Two" }, Input.GetJoystickNames());
            Input.multiTouchEnabled = true;
            Assert.IsTrue(Input.multiTouchEnabled);
            Assert.AreEqual(DeviceOrientation.FaceUp, Input.deviceOrientation);
        }

        // No platform services: every call answers its neutral value.
        public static void SensorServices()
        {
            Assert.IsFalse(Input.isGyroAvailable);
            Gyroscope gyro = Input.gyro;
            gyro.enabled = true;
            Assert.IsFalse(gyro.enabled);
            Assert.AreEqual(Vector3.zero, gyro.rotationRate);
            Assert.AreEqual(0, Input.GetJoystickNames().Length);

            LocationService location = Input.location;
            Assert.AreEqual(LocationServiceStatus.Stopped, location.status);
            LocationInfo before = location.lastData;
            Assert.AreEqual(0.0, before.timestamp);
            Assert.AreEqual(0f, before.latitude);
            location.Start(5f, 20f);
            Assert.AreEqual(LocationServiceStatus.Stopped, location.status);

            Compass compass = Input.compass;
            compass.enabled = true;
            Assert.IsFalse(compass.enabled);
        }

        // The services running, with a fix and a heading.
        public static void RunningServices()
        {
            LocationInfo fix = Input.location.lastData;
            Assert.AreEqual(12.5, fix.timestamp);
            Assert.AreEqual(48.5f, fix.latitude);
            Assert.AreEqual(-3.25f, fix.longitude);
            Assert.AreEqual(4f, fix.verticalAccuracy);
            Input.location.Stop();
            Assert.AreEqual(LocationServiceStatus.Stopped, Input.location.status);
            Assert.IsTrue(Input.compass.enabled);
            Assert.AreEqual(90f, Input.compass.trueHeading);
            Assert.AreEqual(new Vector3(1, 2, 3), Input.compass.rawVector);
            Input.compass.enabled = false;
            Assert.IsFalse(Input.compass.enabled);
            Assert.IsTrue(Input.isGyroAvailable);
            Input.gyro.enabled = true;
            Assert.IsTrue(Input.gyro.enabled);
            Assert.AreEqual(new Quaternion(0, 0, 1, 0), Input.gyro.attitude);
        }
    }
}
