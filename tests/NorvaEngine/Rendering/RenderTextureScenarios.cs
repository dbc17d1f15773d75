// RenderTexture from scripts inside the engine: the constructors' settings, the
// setters refused once the surfaces exist, the buffers, the active target and
// the pool of temporary render textures.
using System;
using System.Reflection;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class RenderTextureScenarios
    {
        // The texture the pool scenario gave back, for the host to age.
        public static RenderTexture Pooled;

        // Run in both colour spaces: sRGB is kept only in linear space.
        public static void ConstructorSettings()
        {
            bool linear = QualitySettings.activeColorSpace == ColorSpace.Linear;
            RenderTexture texture = new RenderTexture(256, 256, 16);
            Assert.AreEqual(256, texture.width);
            Assert.AreEqual(256, texture.height);
            Assert.AreEqual(16, texture.depth);
            // Format 7 asks for the device's default format.
            Assert.AreEqual(RenderTextureFormat.ARGB32, texture.format);
            Assert.AreEqual(linear, texture.sRGB);
            Assert.IsFalse(texture.IsCreated());
            Assert.AreEqual(1, texture.antiAliasing);

            Assert.IsFalse(new RenderTexture(64, 64, 24, RenderTextureFormat.ARGB32, RenderTextureReadWrite.Linear).sRGB);
            Assert.AreEqual(linear, new RenderTexture(64, 64, 24, RenderTextureFormat.ARGB32, RenderTextureReadWrite.sRGB).sRGB);
        }

        // (bits asked, bits read back)
        public static void DepthBits()
        {
            int[,] cases = { { 0, 0 }, { -3, 0 }, { 1, 16 }, { 16, 16 }, { 17, 24 }, { 24, 24 }, { 32, 24 } };
            RenderTexture texture = new RenderTexture(32, 32, 0);
            for (int i = 0; i < cases.GetLength(0); ++i)
            {
                texture.depth = cases[i, 0];
                Assert.AreEqual(cases[i, 1], texture.depth, "bits " + cases[i, 0]);
                RenderTexture temporary = RenderTexture.GetTemporary(32, 32, cases[i, 0]);
                Assert.AreEqual(cases[i, 1], temporary.depth, "temporary bits " + cases[i, 0]);
                RenderTexture.ReleaseTemporary(temporary);
            }
        }

        public static void SettersRefusedOnceCreated()
        {
            RenderTexture texture = new RenderTexture(64, 32, 0);
            texture.width = 128;
            Assert.AreEqual(128, texture.width);
            Assert.IsTrue(texture.Create());
            Assert.IsTrue(texture.IsCreated());
            ScriptLog.Expect(() => texture.width = 16, "Resizing of render texture that is loaded not supported!");
            ScriptLog.Expect(() => texture.height = 16, "Resizing of render texture that is loaded not supported!");
            ScriptLog.Expect(() => texture.format = RenderTextureFormat.ARGBHalf,
                             "Changing format of render texture that is loaded not supported!");
            ScriptLog.Expect(() => texture.antiAliasing = 4, "Setting anti-aliasing of already created render texture is not supported!");
            ScriptLog.Expect(() => texture.isCubemap = true, "Setting dimension of already created render texture is not supported!");
            Assert.AreEqual(128, texture.width);
            Assert.AreEqual(32, texture.height);
            Assert.IsFalse(texture.isCubemap);
            texture.Release();
            Assert.IsFalse(texture.IsCreated());
            texture.width = 16;
            Assert.AreEqual(16, texture.width);
            ScriptLog.Expect(() => texture.antiAliasing = 3, "Invalid antiAliasing value (must be 1, 2, 4 or 8)");
            Assert.AreEqual(1, texture.antiAliasing);
        }

        public static void DimensionsAndPowerOfTwo()
        {
            RenderTexture texture = new RenderTexture(64, 48, 0);
            Assert.IsFalse(texture.isPowerOfTwo);
            texture.isPowerOfTwo = true;
            Assert.IsFalse(texture.isPowerOfTwo);
            Assert.IsTrue(new RenderTexture(0, 0, 0).isPowerOfTwo);
            texture.isVolume = true;
            Assert.IsTrue(texture.isVolume);
            Assert.IsFalse(texture.isCubemap);
            texture.isCubemap = true;
            Assert.IsTrue(texture.isCubemap);
            Assert.IsFalse(texture.isVolume);
            texture.isCubemap = false;
            Assert.IsFalse(texture.isCubemap);
            Assert.IsFalse(texture.isVolume);
        }

        static int OwnerOf(RenderBuffer buffer)
        {
            return (int)typeof(RenderBuffer).GetField("m_RenderTextureInstanceID", BindingFlags.NonPublic | BindingFlags.Instance).GetValue(buffer);
        }

        static IntPtr SurfaceOf(RenderBuffer buffer)
        {
            return (IntPtr)typeof(RenderBuffer).GetField("m_BufferPtr", BindingFlags.NonPublic | BindingFlags.Instance).GetValue(buffer);
        }

        // Reading a buffer creates the surfaces first; a destroyed texture gives the zero buffer.
        public static void BuffersCreateTheSurfaces()
        {
            RenderTexture texture = new RenderTexture(32, 32, 24);
            RenderBuffer color = texture.colorBuffer;
            Assert.IsTrue(texture.IsCreated());
            Assert.AreEqual(texture.GetInstanceID(), OwnerOf(color));
            Assert.AreNotEqual(IntPtr.Zero, SurfaceOf(color));
            Assert.AreNotEqual(IntPtr.Zero, SurfaceOf(texture.depthBuffer));
            TestNative.DestroyNow(texture);
            RenderBuffer gone = texture.colorBuffer;
            Assert.AreEqual(0, OwnerOf(gone));
            Assert.AreEqual(IntPtr.Zero, SurfaceOf(gone));
        }

        public static void TexelOffsetAndStencilAcceptNull()
        {
            MethodInfo offset = typeof(RenderTexture).GetMethod("Internal_GetTexelOffset", BindingFlags.NonPublic | BindingFlags.Static);
            object[] arguments = { null, new Vector2(5f, 5f) };
            offset.Invoke(null, arguments);
            Assert.AreEqual(Vector2.zero, (Vector2)arguments[1]);
            Assert.AreEqual(Vector2.zero, new RenderTexture(8, 8, 0).GetTexelOffset());
            Assert.IsTrue(RenderTexture.SupportsStencil(new RenderTexture(8, 8, 24)));
            Assert.IsFalse(RenderTexture.SupportsStencil(new RenderTexture(8, 8, 16)));
        }

        public static void ActiveTarget()
        {
            RenderTexture texture = new RenderTexture(16, 16, 0);
            RenderTexture.active = texture;
            Assert.AreEqual(texture, RenderTexture.active);
            Assert.IsTrue(texture.IsCreated());
            ScriptLog.Expect(() => texture.Release(), "Releasing render texture that is set to be RenderTexture.active!");
            Assert.IsNull(RenderTexture.active);
            RenderTexture.active = null;
            Assert.IsNull(RenderTexture.active);
            Assert.IsTrue(RenderTexture.enabled);
        }

        public static void TemporaryDefaults()
        {
            RenderTexture texture = RenderTexture.GetTemporary(40, 30);
            Assert.AreEqual(40, texture.width);
            Assert.AreEqual(30, texture.height);
            Assert.AreEqual(0, texture.depth);
            Assert.AreEqual(RenderTextureFormat.ARGB32, texture.format);
            Assert.AreEqual(1, texture.antiAliasing);
            Assert.IsNull(RenderTexture.GetTemporary(40, 30, 0, RenderTextureFormat.Default, RenderTextureReadWrite.Default, 3));
            RenderTexture.ReleaseTemporary(texture);
        }

        // The host made a camera of 320 x 200 pixels current.
        public static void TemporarySizedByTheCamera()
        {
            RenderTexture full = RenderTexture.GetTemporary(256, 0);
            Assert.AreEqual(320, full.width);
            Assert.AreEqual(200, full.height);
            RenderTexture half = RenderTexture.GetTemporary(-2, -2);
            Assert.AreEqual(160, half.width);
            Assert.AreEqual(100, half.height);
            RenderTexture.ReleaseTemporary(full);
            RenderTexture.ReleaseTemporary(half);
        }

        public static void TemporaryReuse()
        {
            RenderTexture first = RenderTexture.GetTemporary(256, 256, 16);
            RenderTexture second = RenderTexture.GetTemporary(256, 256, 16);
            Assert.AreNotEqual(first, second);
            RenderTexture.ReleaseTemporary(first);
            Assert.AreEqual(first, RenderTexture.GetTemporary(256, 256, 16));
            RenderTexture.ReleaseTemporary(first);
            RenderTexture.ReleaseTemporary(second);
            Pooled = first;

            RenderTexture own = new RenderTexture(8, 8, 0);
            ScriptLog.Expect(() => RenderTexture.ReleaseTemporary(own),
                             "Attempting to release RenderTexture that were not gotten as a temp buffer");
            Assert.AreEqual(8, own.width);
            RenderTexture.ReleaseTemporary(null);
        }
    }
}
