// Screen calls as a script makes them on the shell's screen manager; the native
// side sets the orientation and reports the surface between the steps.
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class ScreenScenarios
    {
        public static void RequestPortraitSizeInLandscape()
        {
            Screen.orientation = ScreenOrientation.LandscapeLeft;
            Screen.SetResolution(640, 960, true);
        }

        // After the view reported its next surface.
        public static void ReadLandscapeSize()
        {
            Assert.AreEqual(960, Screen.width);
            Assert.AreEqual(640, Screen.height);
            Resolution current = Screen.currentResolution;
            Assert.AreEqual(960, current.width);
            Assert.AreEqual(640, current.height);
            Assert.AreEqual(60, current.refreshRate);
        }

        public static void TurnToPortrait()
        {
            Screen.orientation = ScreenOrientation.Portrait;
        }

        public static void ReadPortraitSize()
        {
            Assert.AreEqual(ScreenOrientation.Portrait, Screen.orientation);
            Assert.AreEqual(640, Screen.width);
            Assert.AreEqual(960, Screen.height);
        }

        public static void SleepTimeoutDrivesTheIdleTimer()
        {
            Screen.sleepTimeout = -1;
            Assert.AreEqual(-1, Screen.sleepTimeout);
        }

        public static void AnyOtherTimeoutEnablesIt()
        {
            Screen.sleepTimeout = 300;
            Assert.AreEqual(15, Screen.sleepTimeout);
        }
    }
}
