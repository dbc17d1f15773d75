// Immediate drawing from scripts: the native side records what reached the
// device, or reads the pixels back.
using System;
using System.Runtime.CompilerServices;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    // Test-only internal calls of the render-binding test programs.
    public static class TestNative
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyNow(Object target);
    }

    public static class GLScenarios
    {
        public static void BeginEveryMode()
        {
            foreach (int mode in new int[] { GL.LINES, GL.TRIANGLES, GL.TRIANGLE_STRIP, GL.QUADS })
            {
                GL.Begin(mode);
                GL.End();
            }
        }

        public static void BeginWithAnUnknownModeRaises()
        {
            foreach (int mode in new int[] { 2, 0, 3, 6, 8, -1 })
            {
                NorvaException e = Assert.Throws<NorvaException>(() => GL.Begin(mode));
                Assert.AreEqual("Invalid mode for GL.Begin", e.Message);
            }
        }

        public static void Primitives()
        {
            GL.Vertex3(1, 2, 3);
            GL.Vertex(new Vector3(4, 5, 6));
            GL.Color(new Color(0.25f, 1.5f, -1f, 0.5f));
            GL.TexCoord2(0.5f, 0.25f);
            GL.TexCoord3(1, 2, 3);
            GL.TexCoord(new Vector3(4, 5, 6));
            GL.MultiTexCoord2(1, 0.5f, 0.75f);
            GL.MultiTexCoord3(2, 1, 2, 3);
            GL.MultiTexCoord(3, new Vector3(4, 5, 6));
        }

        public static void SixteenPushes()
        {
            for (int i = 0; i < 16; ++i)
                GL.PushMatrix();
            for (int i = 0; i < 15; ++i)
                GL.PopMatrix();
        }

        static Matrix4x4 Translation(float x, float y, float z)
        {
            Matrix4x4 m = Matrix4x4.identity;
            m.m03 = x;
            m.m13 = y;
            m.m23 = z;
            return m;
        }

        // Saved at depth 1, restored, then a pop too many restores the same again.
        public static void PopBelowTheFirstEntryReloadsIt()
        {
            Matrix4x4 view = Translation(1, 2, 3);
            Matrix4x4 projection = Translation(0, 0, -5);
            GL.LoadIdentity();
            GL.modelview = view;
            GL.LoadProjectionMatrix(projection);
            GL.PushMatrix();
            GL.LoadIdentity();
            GL.LoadProjectionMatrix(Matrix4x4.identity);
            GL.PopMatrix();
            Assert.AreEqual(view, GL.modelview);
            GL.LoadIdentity();
            GL.PopMatrix();
            Assert.AreEqual(view, GL.modelview);
        }

        public static void ModelviewIsTheWorldMatrixAfterLoadIdentity()
        {
            Matrix4x4 m = Translation(7, -2, 0.5f);
            m.m01 = 0.25f;
            GL.LoadIdentity();
            GL.MultMatrix(m);
            Assert.AreEqual(m, GL.modelview);
            GL.MultMatrix(Matrix4x4.identity);
            Assert.AreEqual(Matrix4x4.identity, GL.modelview);
        }

        public static void InvalidateStateKeepsTheMatrices()
        {
            Matrix4x4 m = Translation(3, 4, 5);
            GL.LoadIdentity();
            GL.modelview = m;
            GL.InvalidateState();
            Assert.AreEqual(m, GL.modelview);
        }

        public static void Viewport() { GL.Viewport(new Rect(-0.6f, 10.4f, 99.5f, 50.2f)); }

        public static void ClearDepthThenColor()
        {
            GL.Clear(true, false, new Color(0.1f, 0.2f, 0.3f, 0.4f));
            GL.Clear(false, true, new Color(0.1f, 0.2f, 0.3f, 0.4f), 0.5f);
        }

        static Matrix4x4 Distinct()
        {
            Matrix4x4 m = Matrix4x4.identity;
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    m[r, c] = 0.5f + r * 4 + c;
            return m;
        }

        public static void GPUProjectionIsUnchanged()
        {
            Matrix4x4 p = Distinct();
            Assert.AreEqual(p, GL.GetGPUProjectionMatrix(p, false));
            Assert.AreEqual(p, GL.GetGPUProjectionMatrix(p, true));
        }

        public static void GPUProjectionForTheOtherClipSpace()
        {
            Matrix4x4 p = Distinct();
            Matrix4x4 screen = GL.GetGPUProjectionMatrix(p, false);
            Matrix4x4 texture = GL.GetGPUProjectionMatrix(p, true);
            for (int c = 0; c < 4; ++c)
            {
                Assert.AreEqual(p[0, c], screen[0, c]);
                Assert.AreEqual(p[1, c], screen[1, c]);
                Assert.AreEqual(-p[1, c], texture[1, c]);
                Assert.AreEqual((p[2, c] + p[3, c]) * 0.5f, screen[2, c]);
                Assert.AreEqual(screen[2, c], texture[2, c]);
                Assert.AreEqual(p[3, c], texture[3, c]);
            }
        }

        public static void DeviceSwitches()
        {
            GL.wireframe = true;
            Assert.IsTrue(GL.wireframe);
            GL.wireframe = false;
            Assert.IsFalse(GL.wireframe);
            GL.sRGBWrite = true;
            Assert.IsTrue(GL.sRGBWrite);
            GL.SetRevertBackfacing(true);
            GL.IssuePluginEvent(42);
        }

        public static void OrthoAndPixelMatrices()
        {
            GL.LoadOrtho();
            GL.LoadPixelMatrix(0, 200, 0, 100);
            GL.LoadPixelMatrix();
            GL.ClearWithSkybox(true, null);
        }

        // A red quad through DrawMeshNow over the left half of clip space, then a
        // green one in immediate mode over the top right quarter of the ortho square.
        public static void DrawQuadsForReadBack()
        {
            GL.Clear(true, true, new Color(0, 0, 0, 1));
            GL.LoadProjectionMatrix(Matrix4x4.identity);
            GL.LoadIdentity();
            GL.MultMatrix(Matrix4x4.identity);

            Mesh quad = new Mesh();
            quad.vertices = new Vector3[] { new Vector3(-1, -1, 0), new Vector3(-1, 1, 0), new Vector3(0, 1, 0), new Vector3(0, -1, 0) };
            quad.triangles = new int[] { 0, 1, 2, 0, 2, 3 };
            Material red = new Material("Shader \"Test/Red\" { SubShader { Pass { Cull Off ZTest Always Color (1, 0, 0, 1) } } }");
            Assert.IsTrue(red.SetPass(0));
            Graphics.DrawMeshNow(quad, Matrix4x4.identity);

            Material green = new Material("Shader \"Test/Green\" { SubShader { Pass { Cull Off ZTest Always Color (0, 1, 0, 1) } } }");
            Assert.IsTrue(green.SetPass(0));
            GL.PushMatrix();
            GL.LoadOrtho();
            GL.Begin(GL.QUADS);
            GL.Vertex3(0.5f, 0.5f, 0);
            GL.Vertex3(1, 0.5f, 0);
            GL.Vertex3(1, 1, 0);
            GL.Vertex3(0.5f, 1, 0);
            GL.End();
            GL.PopMatrix();
        }
    }
}
