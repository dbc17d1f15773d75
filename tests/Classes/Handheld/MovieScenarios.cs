// Full-screen movies as scripts ask for them: each overload of Handheld and of
// the older iPhoneUtils, with what it leaves out.
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class MovieScenarios
    {
        public static void PathOnly() { Assert.IsTrue(Handheld.PlayFullScreenMovie("intro.mkv")); }

        public static void PathAndColor()
        {
            Assert.IsTrue(Handheld.PlayFullScreenMovie("intro.mkv", new Color(1f, 0f, 0f, 128f / 255f)));
        }

        public static void PathColorAndCancelOnInput()
        {
            Assert.IsTrue(Handheld.PlayFullScreenMovie("/Movies/intro.mkv", Color.white, FullScreenMovieControlMode.CancelOnInput));
        }

        public static void AllFourHidden()
        {
            Assert.IsTrue(Handheld.PlayFullScreenMovie("http://127.0.0.1:8/intro.mkv", new Color(2f, -1f, 0.5f, 1f),
                                                       FullScreenMovieControlMode.Hidden, FullScreenMovieScalingMode.AspectFill));
        }

        public static void Minimal()
        {
            Assert.IsTrue(Handheld.PlayFullScreenMovie("intro.mkv", Color.black, FullScreenMovieControlMode.Minimal,
                                                       FullScreenMovieScalingMode.Fill));
        }

        public static void EmptyPath() { Assert.IsTrue(Handheld.PlayFullScreenMovie("")); }

        public static void LegacyURLWithAFileName()
        {
            iPhoneUtils.PlayMovieURL("intro.mkv", new Color(1.2f, -0.5f, 0.5f, float.NaN));
        }

        public static void LegacyMovieWithAnAddress()
        {
            iPhoneUtils.PlayMovie("https://127.0.0.1:9/m.mp4", Color.red, iPhoneMovieControlMode.CancelOnTouch);
        }
    }
}
