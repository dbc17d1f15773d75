// The native halves of static batching: one combined mesh from many sources,
// then one sub-mesh per drawn source sub-mesh.
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public class StaticBatchingUtility
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Mesh InternalCombineVertices(MeshSubsetCombineUtility.MeshInstance[] meshes, string meshName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void InternalCombineIndices(MeshSubsetCombineUtility.SubMeshInstance[] submeshes, Mesh combinedMesh);
    }
}
