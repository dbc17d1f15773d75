// Graphics calls that reach the device directly, from scripts.
using System;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class GraphicsScenarios
    {
        public static void InstancedProceduralWithoutInstancing() { Graphics.DrawProcedural(MeshTopology.Triangles, 3, 2); }

        public static void RandomWriteTargets()
        {
            NullReferenceException e =
                Assert.Throws<NullReferenceException>(() => Graphics.SetRandomWriteTarget(1, (ComputeBuffer)null));
            Assert.AreEqual("GetRef", e.Message);
            Graphics.SetRandomWriteTarget(2, (RenderTexture)null);
            Graphics.ClearRandomWriteTargets();
            Graphics.SetupVertexLights(new Light[] { null });
        }

        // A two-sub-mesh quad drawn through each queued form; the engine reads the queue.
        public static void QueuedDrawMeshes(Camera camera)
        {
            Mesh mesh = new Mesh();
            mesh.vertices = new Vector3[] { new Vector3(-1, -1, 0), new Vector3(1, -1, 0), new Vector3(1, 1, 0), new Vector3(-1, 1, 0) };
            mesh.subMeshCount = 2;
            mesh.SetTriangles(new int[] { 0, 1, 2 }, 0);
            mesh.SetTriangles(new int[] { 0, 2, 3 }, 1);
            Material material = new Material("Shader \"Test/Queued\" { SubShader { Pass { Color (1, 0, 0, 1) } } }");
            Quaternion turn = Quaternion.AngleAxis(90f, Vector3.up);
            Graphics.DrawMesh(mesh, new Vector3(1f, 2f, 3f), turn, material, 4);
            Graphics.DrawMesh(mesh, new Vector3(1f, 2f, 3f), turn, material, 40, null, 5);
            MaterialPropertyBlock block = new MaterialPropertyBlock();
            block.SetFloat("_Shininess", 0.5f);
            Matrix4x4 scaled = Matrix4x4.TRS(new Vector3(0f, 0f, 5f), Quaternion.identity, new Vector3(2f, 2f, 2f));
            Graphics.DrawMesh(mesh, scaled, material, 2, null, 1, block, false, true);
            // The queued draw took a copy.
            block.SetFloat("_Shininess", 0.75f);
            Graphics.DrawMesh(null, Vector3.zero, Quaternion.identity, null, 0);
            Graphics.DrawMesh(mesh, Matrix4x4.identity, material, 3, camera);
        }
    }
}
