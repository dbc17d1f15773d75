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
