// Boxes against planes for scripts.
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed class GeometryUtility
    {
        // False when the box lies wholly on the negative side of one of the planes;
        // boxes that straddle or touch a plane count as inside.
        public static bool TestPlanesAABB(Plane[] planes, Bounds bounds)
        {
            return INTERNAL_CALL_TestPlanesAABB(planes, ref bounds);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_TestPlanesAABB(Plane[] planes, ref Bounds bounds);
    }
}
