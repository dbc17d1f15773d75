// The older utility class.
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed class iPhoneUtils
    {
        public iPhoneUtils() {}

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Vibrate();
    }
}
