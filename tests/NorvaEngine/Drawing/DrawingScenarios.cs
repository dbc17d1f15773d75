// Graphics' targets and procedural draws, the screen's forwarding members and
// the GL matrix stack as scripts use them.
using System;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class DrawingScenarios
    {
        // rt is a render texture the test program made.
        public static void RenderTargets(RenderTexture rt)
        {
            RenderBuffer screen = new RenderBuffer();
            Graphics.SetRenderTarget((RenderTexture)null);
            Assert.AreEqual(screen, Graphics.activeColorBuffer);
            Assert.AreEqual(screen, Graphics.activeDepthBuffer);

            Graphics.SetRenderTarget(rt);
            RenderBuffer color = Graphics.activeColorBuffer;
            RenderBuffer depth = Graphics.activeDepthBuffer;
            Assert.AreNotEqual(screen, color);
            Assert.AreNotEqual(screen, depth);
            Graphics.SetRenderTarget((RenderTexture)null);
            Graphics.SetRenderTarget(rt, 0);
            Assert.AreEqual(color, Graphics.activeColorBuffer);
            Graphics.SetRenderTarget((RenderTexture)null);
            Graphics.SetRenderTarget(rt, 0, CubemapFace.PositiveX);
            Assert.AreEqual(color, Graphics.activeColorBuffer);

            // Buffers of the screen: the back buffer.
            Graphics.SetRenderTarget(screen, screen);
            Assert.AreEqual(screen, Graphics.activeColorBuffer);
            // Both of the render texture.
            Graphics.SetRenderTarget(color, depth);
            Assert.AreEqual(color, Graphics.activeColorBuffer);
            Assert.AreEqual(depth, Graphics.activeDepthBuffer);
            Graphics.SetRenderTarget((RenderTexture)null);
            Graphics.SetRenderTarget(new[] { color }, depth);
            Assert.AreEqual(color, Graphics.activeColorBuffer);
            Graphics.SetRenderTarget((RenderTexture)null);

            // Refused, and the screen stays the target: a mix, or too few or too many colour buffers.
            Graphics.SetRenderTarget(color, screen);
            Graphics.SetRenderTarget(screen, depth);
            Graphics.SetRenderTarget(new RenderBuffer[0], depth);
            Graphics.SetRenderTarget(new[] { color, color, color, color, color }, depth);
            Graphics.SetRenderTarget(new[] { screen }, depth);
            Assert.AreEqual(screen, Graphics.activeColorBuffer);
        }

        // Into the active target, through a material of two passes.
        public static void BlitPasses()
        {
            Material two = new Material("Shader \"Two\" { SubShader { Pass { } Pass { } } }");
            Graphics.Blit(null, two, 5);
            Graphics.Blit(null, two, -2);
            Graphics.Blit(null, two);
            Graphics.Blit(null, two, 1);
            Graphics.Blit(null, (Material)null);
            Graphics.BlitMultiTap(null, null, null, new Vector2[0]);
            Object.DestroyImmediate(two);
        }

        public static void ProceduralDefaults()
        {
            Graphics.DrawProcedural(MeshTopology.Triangles, 3);
        }

        public static void ScreenForwards()
        {
            Resolution[] a = Screen.availableResolutions;
            Resolution[] b = Screen.resolutions;
            CollectionAssert.AreEqual(b, a);
            Assert.AreNotSame(a, Screen.availableResolutions);
            Screen.SetResolution(480, 320, true);
        }

        static Matrix4x4 Translation(float x, float y, float z)
        {
            Matrix4x4 m = Matrix4x4.identity;
            m.m03 = x;
            m.m13 = y;
            m.m23 = z;
            return m;
        }

        // The test program reads the device's matrices after this.
        public static void OrthoInsidePushAndPop()
        {
            GL.LoadIdentity();
            GL.modelview = Translation(1, 2, 3);
            GL.MultMatrix(Translation(0, 0, 7));
            GL.LoadProjectionMatrix(Translation(0, 0, -5));
            Matrix4x4 modelview = GL.modelview;
            GL.PushMatrix();
            GL.LoadOrtho();
            Assert.AreNotEqual(modelview, GL.modelview);
            GL.Begin(GL.TRIANGLES);
            GL.Vertex3(0, 0, 0);
            GL.Vertex3(1, 0, 0);
            GL.Vertex3(0, 1, 0);
            GL.End();
            GL.PopMatrix();
            Assert.AreEqual(modelview, GL.modelview);
        }
    }
}
