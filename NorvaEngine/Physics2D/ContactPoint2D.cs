// One contact point of a 2D collision message, seen from the receiving side.
using System.Runtime.InteropServices;

namespace NorvaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct ContactPoint2D
    {
        internal Vector2 m_Point;
        internal Vector2 m_Normal;
        internal Collider2D m_Collider;
        internal Collider2D m_ThisCollider;

        public Vector2 point { get { return m_Point; } }
        // From the other side towards the receiver.
        public Vector2 normal { get { return m_Normal; } }
        public Collider2D collider { get { return m_Collider; } }
        public Collider2D ownCollider { get { return m_ThisCollider; } }
    }
}
