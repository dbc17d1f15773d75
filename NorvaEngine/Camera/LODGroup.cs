// The script-side handle of a LOD group: recomputing its bounds from its
// renderers and forcing one level to stay selected.
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed class LODGroup : Component
    {
        // Reference point and size from the bounds of every level's renderers.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RecalculateBounds();

        // Keeps the level at the index selected; a negative index stops the forcing.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void ForceLOD(int index);
    }
}
