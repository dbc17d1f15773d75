// Immediate drawing state: saving and restoring the device's world, view and
// projection matrices around it.
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed class GL
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void PushMatrix();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void PopMatrix();
    }
}
