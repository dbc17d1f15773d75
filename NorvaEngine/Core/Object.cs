// The script-side handle of an engine object: its instance ID and the cached
// address of the native object. All state lives in the engine.
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace NorvaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public partial class Object
    {
        // The engine reads and writes these two directly, in this order.
        private int m_InstanceID;
        private System.IntPtr m_CachedPtr;

        public Object() {}

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool CompareBaseObjectsInternal(Object lhs, Object rhs);

        // What the engine would answer, without entering it when the handles tell:
        // a handle bound to its native object is live (the engine's own first test),
        // two live handles are equal by instance ID, and two null references are equal.
        // Unbound handles are the engine's to judge.
        static bool CompareBaseObjects(Object lhs, Object rhs)
        {
            bool lhsNull = ReferenceEquals(lhs, null);
            bool rhsNull = ReferenceEquals(rhs, null);
            bool lhsBound = !lhsNull && lhs.m_CachedPtr != System.IntPtr.Zero;
            bool rhsBound = !rhsNull && rhs.m_CachedPtr != System.IntPtr.Zero;
            if (lhsBound && rhsBound)
                return lhs.m_InstanceID == rhs.m_InstanceID;
            if ((lhsBound && rhsNull) || (lhsNull && rhsBound))
                return false;
            if (lhsNull && rhsNull)
                return true;
            return CompareBaseObjectsInternal(lhs, rhs);
        }

        public static bool operator ==(Object x, Object y) { return CompareBaseObjects(x, y); }
        public static bool operator !=(Object x, Object y) { return !CompareBaseObjects(x, y); }

        // True only for a live engine object.
        public static implicit operator bool(Object exists)
        {
            return !CompareBaseObjects(exists, null);
        }

        public override bool Equals(object other)
        {
            return CompareBaseObjects(this, other as Object);
        }

        public override int GetHashCode() { return m_InstanceID; }

        public int GetInstanceID() { return m_InstanceID; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string ToString(Object obj);

        public override string ToString() { return ToString(this); }

        public extern string name
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern HideFlags hideFlags
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
