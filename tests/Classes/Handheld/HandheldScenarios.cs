// Handheld's calls as a script makes them; the native side checks the indicator.
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class HandheldScenarios
    {
        public static void ChooseGrayAndStart()
        {
            Handheld.SetActivityIndicatorStyle(iOSActivityIndicatorStyle.Gray);
            Assert.AreEqual(2, Handheld.GetActivityIndicatorStyle());
            Handheld.StartActivityIndicator();
        }

        // A started indicator keeps its style when another start follows.
        public static void ChooseWhiteAndStartAgain()
        {
            Handheld.SetActivityIndicatorStyle(iOSActivityIndicatorStyle.White);
            Assert.AreEqual(1, Handheld.GetActivityIndicatorStyle());
            Handheld.StartActivityIndicator();
        }

        public static void Stop()
        {
            Handheld.StopActivityIndicator();
        }

        public static void StopTwice()
        {
            Handheld.StopActivityIndicator();
            Handheld.StopActivityIndicator();
        }

        public static void ChooseNoneAndStart()
        {
            Handheld.SetActivityIndicatorStyle(iOSActivityIndicatorStyle.DontShow);
            Assert.AreEqual(-1, Handheld.GetActivityIndicatorStyle());
            Handheld.StartActivityIndicator();
        }

        public static void StartWithoutSettings()
        {
            Handheld.SetActivityIndicatorStyle(iOSActivityIndicatorStyle.WhiteLarge);
            Assert.AreEqual(-1, Handheld.GetActivityIndicatorStyle());
            Assert.IsTrue(Handheld.use32BitDisplayBuffer);
            Handheld.StartActivityIndicator();
        }

        public static void ClearShaderCache()
        {
            Handheld.ClearShaderCache();
        }

        public static void Use16BitDisplayBuffer()
        {
            Assert.IsTrue(Handheld.use32BitDisplayBuffer);
            Handheld.use32BitDisplayBuffer = false;
            Assert.IsFalse(Handheld.use32BitDisplayBuffer);
        }
    }
}
