// A structured GPU buffer that compute kernels read and write and materials
// bind; it owns a native buffer record until its first release.
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace NorvaEngine
{
    public sealed partial class ComputeBuffer : IDisposable
    {
        internal IntPtr nativeBuffer;

        public ComputeBuffer(int count, int stride) : this(count, stride, ComputeBufferType.Default) {}

        // A count or stride below 1, or more than 2^31 - 1 bytes, raises ArgumentException.
        public ComputeBuffer(int count, int stride, ComputeBufferType type)
        {
            nativeBuffer = IntPtr.Zero;
            InitBuffer(this, count, stride, type);
        }

        // The native buffer is released on the main thread.
        ~ComputeBuffer() { Dispose(false); }

        public void Dispose()
        {
            Dispose(true);
            GC.SuppressFinalize(this);
        }

        void Dispose(bool disposing)
        {
            DestroyBuffer(this);
            nativeBuffer = IntPtr.Zero;
        }

        public void Release() { Dispose(); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void InitBuffer(ComputeBuffer buf, int count, int stride, ComputeBufferType type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void DestroyBuffer(ComputeBuffer buf);

        public extern int count { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int stride { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // Whole strides only, at most count x stride bytes.
        public void SetData(Array data) { InternalSetData(data, Marshal.SizeOf(data.GetType().GetElementType())); }

        public void GetData(Array data) { InternalGetData(data, Marshal.SizeOf(data.GetType().GetElementType())); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void InternalSetData(Array data, int elemSize);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void InternalGetData(Array data, int elemSize);

        // Copies the hidden counter of an append or counter buffer.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CopyCount(ComputeBuffer src, ComputeBuffer dst, int dstOffset);
    }
}
