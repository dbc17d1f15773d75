// The screen from scripts, on the base screen manager of a 640 x 960 screen.
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class ScreenScenarios
    {
        public static void SizeAndResolutions()
        {
            Assert.AreEqual(640, Screen.width);
            Assert.AreEqual(960, Screen.height);
            Assert.AreEqual(0, Screen.resolutions.Length);
            Resolution current = Screen.currentResolution;
            Assert.AreEqual(640, current.width);
            Assert.AreEqual(960, current.height);
            Assert.AreEqual(60, current.refreshRate);
            Screen.SetResolution(320, 480, true, 30);
        }

        public static void FlagsThatStay()
        {
            Screen.showCursor = false;
            Assert.IsTrue(Screen.showCursor);
            Screen.lockCursor = true;
            Assert.IsFalse(Screen.lockCursor);
            bool full = Screen.fullScreen;
            Screen.fullScreen = !full;
            Assert.AreEqual(full, Screen.fullScreen);
        }

        public static void Orientations()
        {
            Screen.autorotateToLandscapeLeft = true;
            Screen.autorotateToPortrait = false;
            Assert.IsTrue(Screen.autorotateToLandscapeLeft);
            Assert.IsFalse(Screen.autorotateToPortrait);
            Assert.IsFalse(Screen.autorotateToLandscapeRight);
            Screen.autorotateToLandscapeLeft = false;
            Assert.IsFalse(Screen.autorotateToLandscapeLeft);
            Screen.autorotateToPortraitUpsideDown = true;
            Assert.IsTrue(Screen.autorotateToPortraitUpsideDown);
            Screen.orientation = ScreenOrientation.LandscapeLeft;
            Assert.AreEqual(ScreenOrientation.Portrait, Screen.orientation);
        }
    }
}
