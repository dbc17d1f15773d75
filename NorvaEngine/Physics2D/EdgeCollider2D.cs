// An edge collider: an open line of points; a refused set logs
// "Invalid points assigned to 2D edge collider.".
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed class EdgeCollider2D : Collider2D
    {
        public EdgeCollider2D() { }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Reset();

        public extern int edgeCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern int pointCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern Vector2[] points
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
