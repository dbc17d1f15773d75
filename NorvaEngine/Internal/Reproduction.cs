// Reproduction capture exists only in internal development builds: the engine
// refuses it here.
using System.Runtime.CompilerServices;

namespace NorvaEngineInternal
{
    public sealed class Reproduction
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CaptureScreenshot();
    }
}
