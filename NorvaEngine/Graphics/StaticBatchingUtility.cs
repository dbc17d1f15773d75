// Static batching at run time: the meshes of many game objects merged into a
// few combined meshes (the work is StaticBatchCombiner's), and the native
// halves that build a combined mesh's vertices and then its sub-meshes.
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public class StaticBatchingUtility
    {
        // Every game object under the root (all of the scenes' for a null root).
        public static void Combine(GameObject staticBatchRoot) { StaticBatchCombiner.Combine(staticBatchRoot); }

        // The given objects, in the space of the root (world space for a null root).
        public static void Combine(GameObject[] gos, GameObject staticBatchRoot) { StaticBatchCombiner.Combine(gos, staticBatchRoot); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Mesh InternalCombineVertices(MeshSubsetCombineUtility.MeshInstance[] meshes, string meshName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void InternalCombineIndices(MeshSubsetCombineUtility.SubMeshInstance[] submeshes, Mesh combinedMesh);
    }
}
