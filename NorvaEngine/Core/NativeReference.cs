// The base of script handles to native objects that are not engine objects:
// equal when they point at the same native object; a zero pointer equals null.
using System;

namespace NorvaEngine
{
    public class NativeReference
    {
        internal IntPtr m_Ptr;

        protected NativeReference() {}

        public static bool operator ==(NativeReference x, NativeReference y)
        {
            if ((object)y != null)
                return y.m_Ptr == ((object)x != null ? x.m_Ptr : IntPtr.Zero);
            return (object)x == null || x.m_Ptr == IntPtr.Zero;
        }

        public static bool operator !=(NativeReference x, NativeReference y) { return !(x == y); }

        public static implicit operator bool(NativeReference exists) { return exists != null; }

        public override bool Equals(object o) { return this == (o as NativeReference); }

        public override int GetHashCode() { return (int)m_Ptr.ToInt64(); }
    }
}
