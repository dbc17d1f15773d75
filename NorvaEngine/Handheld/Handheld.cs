// Static services of the handheld device: full-screen movies, vibration, the display-buffer depth
// setting, the loading activity indicator and the cache of linked shader programs.
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed class Handheld
    {
        public Handheld() {}

        // Plays a movie over the whole screen, starting after this call returns:
        // a path holding "://" is a web address, any other a file of the
        // application. Always true, also when nothing plays.
        public static bool PlayFullScreenMovie(string path, Color bgColor, FullScreenMovieControlMode controlMode,
                                               FullScreenMovieScalingMode scalingMode)
        {
            return INTERNAL_CALL_PlayFullScreenMovie(path, ref bgColor, controlMode, scalingMode);
        }

        public static bool PlayFullScreenMovie(string path, Color bgColor, FullScreenMovieControlMode controlMode)
        {
            return PlayFullScreenMovie(path, bgColor, controlMode, FullScreenMovieScalingMode.AspectFit);
        }

        public static bool PlayFullScreenMovie(string path, Color bgColor)
        {
            return PlayFullScreenMovie(path, bgColor, FullScreenMovieControlMode.Full, FullScreenMovieScalingMode.AspectFit);
        }

        public static bool PlayFullScreenMovie(string path)
        {
            return PlayFullScreenMovie(path, Color.black, FullScreenMovieControlMode.Full, FullScreenMovieScalingMode.AspectFit);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_PlayFullScreenMovie(string path, ref Color bgColor, FullScreenMovieControlMode controlMode,
                                                             FullScreenMovieScalingMode scalingMode);

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Vibrate();

        public static extern bool use32BitDisplayBuffer
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetActivityIndicatorStyleImpl(int style);

        // The style the indicator takes when it is started; DontShow starts none.
        public static void SetActivityIndicatorStyle(iOSActivityIndicatorStyle style)
        {
            SetActivityIndicatorStyleImpl((int)style);
        }

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int GetActivityIndicatorStyle();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void StartActivityIndicator();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void StopActivityIndicator();

        // Empties the folder of cached program binaries: every shader compiles
        // from its text again on the next run.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ClearShaderCache();
    }
}
