// Sprites made by scripts inside the engine from a texture rectangle, and the
// refusals of rectangles outside the texture; and a mesh's strip calls.
using System;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class SpriteScenarios
    {
        // A 64 x 64 texture whose only visible pixels form a disc of radius 20.
        static Texture2D Disc()
        {
            Texture2D texture = new Texture2D(64, 64, TextureFormat.RGBA32, false);
            Color32[] colors = new Color32[64 * 64];
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                {
                    float dx = x + 0.5f - 32f, dy = y + 0.5f - 32f;
                    colors[y * 64 + x] = new Color32(255, 255, 255, (byte)(dx * dx + dy * dy < 400f ? 255 : 0));
                }
            texture.SetPixels32(colors);
            texture.Apply();
            return texture;
        }

        public static void CreateFromATexture()
        {
            Texture2D texture = Disc();
            Sprite tight = Sprite.Create(texture, new Rect(0f, 0f, 64f, 64f), new Vector2(0.5f, 0.5f));
            Assert.IsTrue(tight);
            tight.name = "tight";
            Sprite quad = Sprite.Create(texture, new Rect(8f, 16f, 32f, 16f), new Vector2(0f, 1f), 16f, 2, SpriteMeshType.FullRect,
                new Vector4(1f, 2f, 3f, 4f));
            Assert.IsTrue(quad);
            quad.name = "quad";
            Sprite narrow = Sprite.Create(texture, new Rect(0f, 0f, 16f, 64f), new Vector2(0.5f, 0.5f), 50f);
            narrow.name = "narrow";
            Assert.IsNull(Sprite.Create(null, new Rect(0f, 0f, 1f, 1f), Vector2.zero));
        }

        public static void RectanglesOutsideTheTextureAreRefused()
        {
            Texture2D texture = Disc();
            string[] expected = {
                "Could not create sprite (40.000000, 0.000000, 32.000000, 16.000000) from a 64x64 texture.",
                "Could not create sprite (0.000000, 60.000000, 8.000000, 8.000000) from a 64x64 texture.",
                "Could not create sprite (-1.000000, 0.000000, 8.000000, 8.000000) from a 64x64 texture.",
                "Could not create sprite (0.000000, 0.000000, -8.000000, 8.000000) from a 64x64 texture.",
                // The C library spells the NaN the script passed ("-nan" here).
                "nan, 0.000000, 8.000000, 8.000000) from a 64x64 texture.",
            };
            Rect[] rects = {
                new Rect(40f, 0f, 32f, 16f), new Rect(0f, 60f, 8f, 8f), new Rect(-1f, 0f, 8f, 8f), new Rect(0f, 0f, -8f, 8f),
                new Rect(float.NaN, 0f, 8f, 8f),
            };
            for (int i = 0; i < rects.Length; ++i)
            {
                ArgumentException e = Assert.Throws<ArgumentException>(() => Sprite.Create(texture, rects[i], Vector2.zero));
                StringAssert.EndsWith(expected[i], e.Message);
                StringAssert.StartsWith("Could not create sprite (", e.Message);
            }
            TestNative.DestroyNow(texture);
            Assert.Throws<NullReferenceException>(() => Sprite.Create(texture, new Rect(0f, 0f, 1f, 1f), Vector2.zero));
        }

        public static void StripsOfASubMesh(Mesh mesh)
        {
            // Sub-mesh 0 holds (0, 1, 2) and (2, 1, 3).
            int[] strip = mesh.GetTriangleStrip(0);
            CollectionAssert.AreEqual(new int[] { 3, 2, 1, 0 }, strip);
            mesh.SetTriangleStrip(new int[] { 0, 1, 2, 3, 4 }, 1);
            mesh.SetTriangleStrip(null, 2);
            Assert.AreEqual(0, mesh.GetTriangleStrip(2).Length);
        }
    }
}
