// Cube maps, volume and sparse textures, atlas packing and the GL matrix stack
// from scripts inside the engine.
using System;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class TextureKindScenarios
    {
        public static void CubemapFacesFromScripts()
        {
            Cubemap cube = new Cubemap(16, TextureFormat.ARGB32, true);
            Assert.AreEqual(TextureFormat.ARGB32, cube.format);
            Assert.AreEqual(16, cube.width);
            cube.SetPixel(CubemapFace.NegativeY, 3, 4, new Color(1f, 0f, 0.5f, 1f));
            Assert.AreEqual(1f, cube.GetPixel(CubemapFace.NegativeY, 3, 4).r);
            // Other faces keep the bytes of a new texture (0xCD).
            Assert.AreEqual(0xCD / 255f, cube.GetPixel(CubemapFace.PositiveY, 3, 4).r);
            Assert.AreEqual(256, cube.GetPixels(CubemapFace.PositiveZ).Length);
            Color[] level2 = new Color[16];
            for (int i = 0; i < level2.Length; ++i)
                level2[i] = new Color(0f, 1f, 0f, 1f);
            cube.SetPixels(level2, CubemapFace.NegativeZ, 2);
            Assert.AreEqual(1f, cube.GetPixels(CubemapFace.NegativeZ, 2)[15].g);
            cube.SmoothEdges();
            cube.Apply(false, true);
            Assert.Throws<NorvaException>(() => cube.GetPixel(CubemapFace.PositiveX, 0, 0));
            Assert.Throws<NorvaException>(() => new Cubemap(48, TextureFormat.ARGB32, false));
        }

        public static void VolumesFromScripts()
        {
            Texture3D volume = new Texture3D(4, 4, 4, TextureFormat.ARGB32, true);
            Assert.AreEqual(4, volume.depth);
            Assert.AreEqual(TextureFormat.ARGB32, volume.format);
            Assert.AreEqual(64, volume.GetPixels().Length);
            Assert.AreEqual(8, volume.GetPixels(1).Length);
            Color[] colors = new Color[64];
            for (int i = 0; i < colors.Length; ++i)
                colors[i] = new Color(i / 255f, 0f, 0f, 1f);
            volume.SetPixels(colors);
            volume.Apply();
            Assert.AreEqual(63f / 255f, volume.GetPixels()[63].r);
            Assert.Throws<NorvaException>(() => new Texture3D(4, 4, 12, TextureFormat.Alpha8, false));
        }

        public static void SparseTexturesFromScripts()
        {
            SparseTexture sparse = new SparseTexture(1000, 1000, TextureFormat.RGBA32, -1);
            Assert.IsTrue(sparse.isCreated);
            Assert.AreEqual(128, sparse.tileWidth);
            Assert.AreEqual(128, sparse.tileHeight);
            sparse.UpdateTile(7, 7, 0, new Color32[128 * 128]);
            sparse.UpdateTileRaw(0, 0, 9, new byte[4 * 1 * 1]);
            sparse.UnloadTile(1, 1, 0);
            Assert.Throws<NorvaException>(() => new SparseTexture(0, 64, TextureFormat.RGBA32, 1));
        }

        public static void TexturesPackIntoAnAtlas()
        {
            Texture2D a = new Texture2D(64, 64, TextureFormat.ARGB32, false);
            Texture2D b = new Texture2D(32, 32, TextureFormat.ARGB32, false);
            Texture2D locked = new Texture2D(8, 8, TextureFormat.ARGB32, false);
            locked.Apply(false, true);
            Texture2D atlas = new Texture2D(1, 1);
            Rect[] rects = atlas.PackTextures(new Texture2D[] { a, b, a, null, locked }, 0, 1024);
            Assert.AreEqual(5, rects.Length);
            // 5,120 texels: a 128 x 64 atlas, the larger texture first.
            Assert.AreEqual(128, atlas.width);
            Assert.AreEqual(64, atlas.height);
            Assert.AreEqual(new Rect(0f, 0f, 0.5f, 1f), rects[0]);
            Assert.AreEqual(rects[0], rects[2]);
            Assert.AreEqual(new Rect(0.5f, 0f, 0.25f, 0.5f), rects[1]);
            Assert.AreEqual(new Rect(0f, 0f, 0f, 0f), rects[3]);
            Assert.AreEqual(new Rect(0f, 0f, 0f, 0f), rects[4]);
        }

        public static void PushMatrix()
        {
            GL.PushMatrix();
        }

        public static void PopMatrix()
        {
            GL.PopMatrix();
        }
    }
}
