// A sub-mesh's triangles as one triangle strip and back.
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed partial class Mesh
    {
        // The strip's triangles (degenerate positions skipped) become the sub-mesh's triangle list.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetTriangleStrip(int[] triangles, int submesh);

        // One strip over the sub-mesh's triangles; empty when they cannot be stripified.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int[] GetTriangleStrip(int submesh);
    }
}
