// Runs a list of listener methods, held by a runtime handle, on one target with
// one argument array; a listener that raises is reported and the rest still run.
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace NorvaEngine
{
    public sealed class WeakListenerBindings
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void InvokeCallbacks(object inst, GCHandle gchandle, object[] parameters);
    }
}
