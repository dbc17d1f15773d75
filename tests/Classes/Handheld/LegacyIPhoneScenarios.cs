// The older iPhone classes as scripts use them: each member answers what its
// newer namesake answers.
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class LegacyIPhoneScenarios
    {
        // Three fingers, the third moved by (5, -3) pixels; two acceleration events.
        public static void TouchesAndAccelerationAreTheInputs()
        {
            Assert.AreEqual(Input.touchCount, iPhoneInput.touchCount);
            Assert.AreEqual(3, iPhoneInput.touches.Length);
            for (int i = 0; i < Input.touchCount; i++)
            {
                Touch touch = Input.GetTouch(i);
                iPhoneTouch legacy = iPhoneInput.GetTouch(i);
                Assert.AreEqual(touch.fingerId, legacy.fingerId, "finger");
                Assert.AreEqual(touch.position, legacy.position, "position");
                Assert.AreEqual(touch.deltaPosition, legacy.deltaPosition, "delta");
                Assert.AreEqual(touch.deltaPosition, legacy.positionDelta, "delta alias");
                Assert.AreEqual(touch.deltaTime, legacy.deltaTime, "time");
                Assert.AreEqual(touch.deltaTime, legacy.timeDelta, "time alias");
                Assert.AreEqual(touch.tapCount, legacy.tapCount, "taps");
                Assert.AreEqual((int)touch.phase, (int)legacy.phase, "phase");
                Assert.AreEqual(legacy.fingerId, iPhoneInput.touches[i].fingerId);
            }
            iPhoneTouch moved = iPhoneInput.GetTouch(2);
            Assert.AreEqual(2, moved.fingerId);
            Assert.AreEqual(5f, moved.deltaPosition.x, 1e-4f);
            Assert.AreEqual(-3f, moved.deltaPosition.y, 1e-4f);
            Assert.AreEqual(iPhoneTouchPhase.Moved, moved.phase);
            foreach (int index in new[] { -1, 3 })
                Assert.AreEqual("Index out of bounds.",
                                Assert.Throws<NorvaException>(() => iPhoneInput.GetTouch(index)).Message);

            Assert.AreEqual(2, iPhoneInput.accelerationEventCount);
            Assert.AreEqual(2, iPhoneInput.accelerationEvents.Length);
            for (int i = 0; i < 2; i++)
            {
                Assert.AreEqual(Input.GetAccelerationEvent(i).acceleration, iPhoneInput.GetAccelerationEvent(i).acceleration);
                Assert.AreEqual(Input.GetAccelerationEvent(i).deltaTime, iPhoneInput.GetAccelerationEvent(i).timeDelta);
            }
            Assert.AreEqual("Index out of bounds.",
                            Assert.Throws<NorvaException>(() => iPhoneInput.GetAccelerationEvent(2)).Message);
            Assert.AreEqual(Input.acceleration, iPhoneInput.acceleration);
            Assert.AreEqual(new Vector3(0.5f, 0, -1), iPhoneInput.acceleration);
            foreach (bool enabled in new[] { false, true })
            {
                iPhoneInput.multiTouchEnabled = enabled;
                Assert.AreEqual(Input.multiTouchEnabled, iPhoneInput.multiTouchEnabled);
            }
        }

        // Portrait on a phone-sized screen.
        public static void SettingsAreTheScreensAndTheDevices()
        {
            Assert.AreEqual(iPhoneScreenOrientation.Portrait, iPhoneSettings.screenOrientation);
            Assert.IsTrue(iPhoneSettings.verticalOrientation);
            // Asking for landscape through the old switch changes nothing.
            iPhoneSettings.verticalOrientation = false;
            Assert.AreEqual(iPhoneScreenOrientation.Portrait, iPhoneSettings.screenOrientation);
            Assert.AreEqual((int)iPhone.generation, (int)iPhoneSettings.generation);
            Assert.AreEqual(SystemInfo.deviceModel, iPhoneSettings.model);

            iPhoneSettings.screenCanDarken = false;
            Assert.IsFalse(iPhoneSettings.screenCanDarken);
        }

        public static void LetTheScreenDarken()
        {
            Assert.IsFalse(iPhoneSettings.screenCanDarken);
            iPhoneSettings.screenCanDarken = true;
            Assert.IsTrue(iPhoneSettings.screenCanDarken);
        }

        public static void RequestLandscapeLeft()
        {
            iPhoneSettings.screenOrientation = iPhoneScreenOrientation.LandscapeLeft;
        }
    }
}
