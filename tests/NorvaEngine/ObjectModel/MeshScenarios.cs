// Immediate mesh draws of Graphics inside the engine; the native side sets the
// current pass and checks what the device drew.
using System;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class MeshScenarios
    {
        public static void DrawEverySubMesh(Mesh mesh) { Graphics.DrawMeshNow(mesh, Matrix4x4.identity); }

        public static void DrawSubMeshTwo(Mesh mesh)
        {
            Graphics.DrawMeshNow(mesh, new Vector3(1f, 2f, 3f), Quaternion.identity, 2);
        }

        public static void NullMeshRaises()
        {
            Assert.Throws<NullReferenceException>(() => Graphics.DrawMeshNow(null, Matrix4x4.identity));
            Assert.Throws<NullReferenceException>(() => Graphics.DrawMeshNow(null, Vector3.zero, Quaternion.identity));
        }

        public static void DestroyedMeshRaises(Mesh mesh)
        {
            TestNative.DestroyNow(mesh);
            Assert.IsFalse(mesh);
            Assert.Throws<NullReferenceException>(() => Graphics.DrawMeshNow(mesh, Matrix4x4.identity, 0));
            Assert.Throws<NullReferenceException>(() => Graphics.DrawMeshNow(mesh, Vector3.zero, Quaternion.identity, -1));
        }
    }
}

namespace NorvaEngine.Tests
{
    // A mesh built and refilled from scripts, as the UI kit does every frame.
    public static class MeshScriptScenarios
    {
        static Mesh NewQuad()
        {
            Mesh mesh = new Mesh();
            mesh.vertices = new Vector3[] { new Vector3(0, 0, 0), new Vector3(0, 1, 0), new Vector3(1, 1, 0), new Vector3(1, 0, 0) };
            mesh.uv = new Vector2[] { new Vector2(0, 0), new Vector2(0, 1), new Vector2(1, 1), new Vector2(1, 0) };
            mesh.triangles = new int[] { 0, 1, 2, 0, 2, 3 };
            return mesh;
        }

        static Mesh s_Mesh;

        public static void BuildAndReadBack()
        {
            Mesh mesh = NewQuad();
            s_Mesh = mesh;
            Assert.IsTrue(mesh.isReadable);
            Assert.AreEqual(4, mesh.vertexCount);
            Assert.AreEqual(1, mesh.subMeshCount);
            Assert.AreEqual(new Vector3(1, 1, 0), mesh.vertices[2]);
            Assert.AreEqual(new Vector2(1, 0), mesh.uv[3]);
            Assert.AreEqual(0, mesh.uv2.Length);
            CollectionAssert.AreEqual(new int[] { 0, 1, 2, 0, 2, 3 }, mesh.triangles);
            Assert.AreEqual(new Vector3(0.5f, 0.5f, 0), mesh.bounds.center);

            mesh.colors = new Color[] { new Color(1.5f, -0.2f, 0.5f, 1), Color.white, Color.white, Color.white };
            Color32 c = mesh.colors32[0];
            Assert.AreEqual(255, c.r);
            Assert.AreEqual(0, c.g);
            Assert.AreEqual(128, c.b);

            mesh.SetIndices(new int[] { 0, 1, 2, 3 }, MeshTopology.Quads, 0);
            Assert.AreEqual(MeshTopology.Quads, mesh.GetTopology(0));
            Assert.AreEqual(6, mesh.GetTriangles(0).Length);

            mesh.RecalculateNormals();
            Assert.AreEqual(new Vector3(0, 0, -1), mesh.normals[1]);

            BoneWeight w = new BoneWeight();
            w.weight0 = 1;
            w.boneIndex0 = 1;
            mesh.boneWeights = new BoneWeight[] { w, w, w, w };
            Assert.AreEqual(1, mesh.boneWeights[3].boneIndex0);
            mesh.bindposes = new Matrix4x4[] { Matrix4x4.identity, Matrix4x4.identity };
            Assert.AreEqual(2, mesh.bindposes.Length);

            Assert.AreEqual(0, mesh.blendShapeCount);
            Assert.AreEqual(-1, mesh.GetBlendShapeIndex("smile"));
            Assert.Throws<ArgumentException>(() => mesh.GetBlendShapeName(0));
        }

        // Refilled each frame with the same count: the bounds stay until recalculated.
        public static void RefillKeepsBoundsUntilRecalculated()
        {
            Mesh mesh = NewQuad();
            mesh.vertices = new Vector3[] { new Vector3(2, 0, 0), new Vector3(2, 1, 0), new Vector3(3, 1, 0), new Vector3(3, 0, 0) };
            Assert.AreEqual(new Vector3(0.5f, 0.5f, 0), mesh.bounds.center);
            mesh.RecalculateBounds();
            Assert.AreEqual(new Vector3(2.5f, 0.5f, 0), mesh.bounds.center);
            mesh.subMeshCount = -1;
            Assert.AreEqual(1, mesh.subMeshCount);
            Object.DestroyImmediate(mesh);
        }

        public static void UnreadableMeshRefusesArrays()
        {
            Mesh mesh = NewQuad();
            s_Mesh = mesh;
            mesh.UploadMeshData(true);
            Assert.IsFalse(mesh.isReadable);
            Assert.AreEqual(0, mesh.vertices.Length);
            mesh.triangles = new int[] { 0, 1, 2 };
            Assert.AreEqual(4, mesh.vertexCount);
        }

        // Two quads, the second moved by 2 along x, merged into one mesh.
        public static void CombineTwoQuads()
        {
            Mesh a = NewQuad(), b = NewQuad(), combined = new Mesh();
            CombineInstance first = new CombineInstance();
            first.mesh = a;
            first.transform = Matrix4x4.identity;
            CombineInstance second = new CombineInstance();
            second.mesh = b;
            second.transform = Matrix4x4.TRS(new Vector3(2, 0, 0), Quaternion.identity, Vector3.one);
            Assert.AreEqual(a, first.mesh);
            combined.CombineMeshes(new CombineInstance[] { first, second });
            Assert.AreEqual(8, combined.vertexCount);
            Assert.AreEqual(new Vector3(3, 1, 0), combined.vertices[6]);
            CollectionAssert.AreEqual(new int[] { 0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7 }, combined.triangles);
            Object.DestroyImmediate(a);
            Object.DestroyImmediate(b);
            Object.DestroyImmediate(combined);
        }

        // Static batching's native halves over two quads, the second moved by 2
        // along x and carrying a lightmap tiling; an entry naming no mesh is skipped.
        // The batch's ID is logged so the host can read its indices.
        public static void StaticBatchTwoQuads()
        {
            Mesh a = NewQuad(), b = NewQuad();
            Matrix4x4 moved = Matrix4x4.TRS(new Vector3(2, 0, 0), Quaternion.identity, Vector3.one);
            var meshes = new MeshSubsetCombineUtility.MeshInstance[3];
            meshes[0].meshInstanceID = a.GetInstanceID();
            meshes[0].transform = Matrix4x4.identity;
            meshes[0].lightmapTilingOffset = new Vector4(1, 1, 0, 0);
            meshes[1].meshInstanceID = 0;
            meshes[2].meshInstanceID = b.GetInstanceID();
            meshes[2].transform = moved;
            meshes[2].lightmapTilingOffset = new Vector4(0.5f, 0.5f, 0.25f, 0);
            Mesh batch = StaticBatchingUtility.InternalCombineVertices(meshes, "Batch of two");
            Assert.AreEqual("Batch of two", batch.name);
            Assert.AreEqual(8, batch.vertexCount);
            Assert.AreEqual(new Vector3(3, 1, 0), batch.vertices[6]);
            Assert.AreEqual(8, batch.uv2.Length);
            Assert.AreEqual(new Vector2(0.75f, 0.5f), batch.uv2[6]);

            var submeshes = new MeshSubsetCombineUtility.SubMeshInstance[2];
            submeshes[0].meshInstanceID = a.GetInstanceID();
            submeshes[0].transform = Matrix4x4.identity;
            submeshes[1].meshInstanceID = b.GetInstanceID();
            submeshes[1].vertexOffset = 4;
            submeshes[1].transform = moved;
            StaticBatchingUtility.InternalCombineIndices(submeshes, batch);
            Assert.AreEqual(2, batch.subMeshCount);
            Assert.IsFalse(batch.isReadable);
            StaticBatchingUtility.InternalCombineIndices(submeshes, null);
            s_Mesh = batch;
            Debug.Log("batch " + batch.GetInstanceID());
            Object.DestroyImmediate(a);
            Object.DestroyImmediate(b);
        }

        public static void DestroyLast() { Object.DestroyImmediate(s_Mesh); s_Mesh = null; }
    }
}
