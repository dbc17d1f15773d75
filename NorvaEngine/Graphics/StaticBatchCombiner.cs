// Merges the meshes of game objects, sorted by material and lightmap, into
// combined meshes of at most 64000 vertices each, already in the batch root's
// space. The objects keep their renderers, which are pointed at the combined
// mesh and told which of its sub-meshes each material slot draws.
using System.Collections;
using System.Collections.Generic;

namespace NorvaEngine
{
    internal class StaticBatchCombiner
    {
        // A combined mesh of exactly this many vertices is still built.
        const int MaxVerticesInBatch = 64000;
        const string CombinedMeshPrefix = "Combined Mesh";
        const string RootSeparator = " (root: ";
        const string NoRootName = "scene";
        const string RootClosing = ")";
        const string BatchNumberSeparator = " ";

        public static void Combine(GameObject staticBatchRoot) { Combine(staticBatchRoot, false); }

        public static void Combine(GameObject staticBatchRoot, bool onlyStaticObjects)
        {
            Object[] found = Object.FindObjectsOfType(typeof(GameObject));
            List<GameObject> kept = new List<GameObject>(found.Length);
            Transform rootTransform = staticBatchRoot == null ? null : staticBatchRoot.transform;
            foreach (Object candidate in found)
            {
                GameObject go = candidate as GameObject;
                if (go == null)
                    continue;
                if (rootTransform != null && !go.transform.IsChildOf(rootTransform))
                    continue;
                if (onlyStaticObjects && !go.isStaticBatchable)
                    continue;
                kept.Add(go);
            }
            Combine(kept.ToArray(), staticBatchRoot);
        }

        // Sorts gos in place. Objects already in a batch, without a readable mesh
        // or with a disabled renderer are left as they are.
        public static void Combine(GameObject[] gos, GameObject staticBatchRoot)
        {
            Matrix4x4 staticBatchInverseMatrix = Matrix4x4.identity;
            Transform staticBatchRootTransform = null;
            if (staticBatchRoot != null)
            {
                staticBatchInverseMatrix = staticBatchRoot.transform.worldToLocalMatrix;
                staticBatchRootTransform = staticBatchRoot.transform;
            }

            int batchIndex = 0;
            int verticesInBatch = 0;
            List<MeshSubsetCombineUtility.MeshInstance> meshes = new List<MeshSubsetCombineUtility.MeshInstance>();
            List<MeshSubsetCombineUtility.SubMeshInstance> subsets = new List<MeshSubsetCombineUtility.SubMeshInstance>();
            List<GameObject> subsetGOs = new List<GameObject>();

            System.Array.Sort(gos, new RendererOrder());

            foreach (GameObject go in gos)
            {
                MeshFilter filter = go.GetComponent(typeof(MeshFilter)) as MeshFilter;
                if (filter == null)
                    continue;
                Mesh instanceMesh = filter.sharedMesh;
                if (instanceMesh == null || !instanceMesh.canAccess)
                    continue;
                Renderer renderer = filter.renderer;
                if (renderer == null || !renderer.enabled)
                    continue;
                if (renderer.staticBatchIndex != 0)
                    continue;

                int vertexCount = instanceMesh.vertexCount;
                if (verticesInBatch + vertexCount > MaxVerticesInBatch)
                {
                    BuildBatch(meshes, subsets, subsetGOs, staticBatchRootTransform, batchIndex++);
                    meshes.Clear();
                    subsets.Clear();
                    subsetGOs.Clear();
                    verticesInBatch = 0;
                }

                MeshSubsetCombineUtility.MeshInstance instance = new MeshSubsetCombineUtility.MeshInstance();
                instance.meshInstanceID = instanceMesh.GetInstanceID();
                instance.transform = staticBatchInverseMatrix * filter.transform.localToWorldMatrix;
                instance.lightmapTilingOffset = renderer.lightmapTilingOffset;
                meshes.Add(instance);

                Material[] materials = renderer.sharedMaterials;
                int subMeshCount = instanceMesh.subMeshCount;
                if (materials.Length > subMeshCount)
                {
                    Debug.LogWarning("Mesh has more materials (" + materials.Length + ") than sub-meshes (" + subMeshCount +
                                     "); the extra materials are dropped");
                    Material[] kept = new Material[subMeshCount];
                    System.Array.Copy(materials, kept, subMeshCount);
                    renderer.sharedMaterials = kept;
                    materials = kept;
                }

                int drawn = Mathf.Min(materials.Length, subMeshCount);
                for (int m = 0; m < drawn; m++)
                {
                    MeshSubsetCombineUtility.SubMeshInstance subset = new MeshSubsetCombineUtility.SubMeshInstance();
                    subset.meshInstanceID = instanceMesh.GetInstanceID();
                    subset.vertexOffset = verticesInBatch;
                    subset.gameObjectInstanceID = go.GetInstanceID();
                    subset.subMeshIndex = m;
                    subset.transform = instance.transform;
                    subsets.Add(subset);
                    subsetGOs.Add(go);
                }

                verticesInBatch += vertexCount;
            }

            BuildBatch(meshes, subsets, subsetGOs, staticBatchRootTransform, batchIndex);
        }

        // One combined mesh; a batch of a single mesh is not worth one and stays as it is.
        public static void BuildBatch(List<MeshSubsetCombineUtility.MeshInstance> meshes,
                                      List<MeshSubsetCombineUtility.SubMeshInstance> subsets, List<GameObject> subsetGOs,
                                      Transform staticBatchRootTransform, int batchIndex)
        {
            if (meshes.Count < 2)
                return;

            string name = CombinedMeshPrefix + RootSeparator + (staticBatchRootTransform != null ? staticBatchRootTransform.name : NoRootName) +
                          RootClosing;
            if (batchIndex > 0)
                name = name + BatchNumberSeparator + (batchIndex + 1);

            Mesh combinedMesh = StaticBatchingUtility.InternalCombineVertices(meshes.ToArray(), name);
            StaticBatchingUtility.InternalCombineIndices(subsets.ToArray(), combinedMesh);

            for (int k = 0; k < subsets.Count; k++)
            {
                GameObject go = subsetGOs[k];
                MeshFilter filter = (MeshFilter)go.GetComponent(typeof(MeshFilter));
                filter.sharedMesh = combinedMesh;
                Renderer renderer = go.renderer;
                renderer.SetSubsetIndex(subsets[k].subMeshIndex, k);
                renderer.staticBatchRootTransform = staticBatchRootTransform;
                // Off and on again, so the renderer re-enters the scene with its new mesh.
                renderer.enabled = false;
                renderer.enabled = true;
            }
        }

        // Objects by the instance ID of their first material, then by lightmap
        // index, both ascending; no renderer or material counts as material 0.
        internal class RendererOrder : IComparer
        {
            public int Compare(object a, object b)
            {
                if (ReferenceEquals(a, b))
                    return 0;
                Renderer first = RendererOf(a as GameObject);
                Renderer second = RendererOf(b as GameObject);
                int order = MaterialIdOf(first).CompareTo(MaterialIdOf(second));
                if (order == 0)
                    order = LightmapIndexOf(first).CompareTo(LightmapIndexOf(second));
                return order;
            }

            public static int MaterialIdOf(Renderer renderer)
            {
                if (renderer == null)
                    return 0;
                Material material = renderer.sharedMaterial;
                return material == null ? 0 : material.GetInstanceID();
            }

            public static int LightmapIndexOf(Renderer renderer) { return renderer == null ? -1 : renderer.lightmapIndex; }

            public static Renderer RendererOf(GameObject go)
            {
                if (go == null)
                    return null;
                MeshFilter filter = go.GetComponent(typeof(MeshFilter)) as MeshFilter;
                return filter == null ? null : filter.renderer;
            }
        }
    }
}
