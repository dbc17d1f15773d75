// A managed assembly that calls back into native code through an internal call.
using System.Runtime.CompilerServices;

namespace Norva.Probe
{
    public static class Probe
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int NativeTwice(int value);

        public static int AddThroughNative(int a, int b)
        {
            return NativeTwice(a) + b;
        }
    }
}
