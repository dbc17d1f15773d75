// The handle of a coroutine started on a script component. It keeps the native
// record's memory alive while somebody may still wait for it; its finalizer lets
// the record go.
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace NorvaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public sealed class Coroutine : YieldInstruction
    {
        // The native record's address; the engine reads and writes it.
        internal IntPtr m_Ptr;

        private Coroutine() {}

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void ReleaseCoroutine();

        ~Coroutine()
        {
            ReleaseCoroutine();
        }
    }
}
