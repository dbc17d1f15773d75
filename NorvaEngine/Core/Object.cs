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

        static bool CompareBaseObjects(Object lhs, Object rhs)
        {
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
