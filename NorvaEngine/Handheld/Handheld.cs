// Static services of the handheld device: vibration, the display-buffer depth
// setting, the loading activity indicator and the cache of linked shader programs.
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed class Handheld
    {
        public Handheld() {}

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
