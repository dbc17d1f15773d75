// Texture2D from scripts inside the engine: texels set, encoded to PNG, loaded
// back into another texture; readability and creation refusals.
using System;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class TextureScenarios
    {
        public static void PixelsSurviveAPNGRoundTrip()
        {
            Texture2D source = new Texture2D(3, 2, TextureFormat.ARGB32, false);
            Color32[] colors = new Color32[6];
            for (int i = 0; i < colors.Length; ++i)
                colors[i] = new Color32((byte)(i * 40), (byte)(250 - i * 30), (byte)(i * 7), (byte)(255 - i));
            source.SetPixels32(colors);
            source.SetPixel(2, 1, new Color(1f, 0f, 0.5f, 1f));
            source.Apply();
            byte[] png = source.EncodeToPNG();
            Assert.IsNotNull(png);
            Assert.AreEqual(0x89, png[0]);

            Texture2D loaded = new Texture2D(1, 1);
            Assert.IsTrue(loaded.LoadImage(png));
            Assert.AreEqual(3, loaded.width);
            Assert.AreEqual(2, loaded.height);
            Assert.AreEqual(TextureFormat.ARGB32, loaded.format);
            Color32[] back = loaded.GetPixels32();
            for (int i = 0; i < 5; ++i)
            {
                Assert.AreEqual(colors[i].r, back[i].r, "texel " + i);
                Assert.AreEqual(colors[i].g, back[i].g, "texel " + i);
                Assert.AreEqual(colors[i].b, back[i].b, "texel " + i);
                Assert.AreEqual(colors[i].a, back[i].a, "texel " + i);
            }
            Assert.AreEqual(new Color32(255, 0, 128, 255).r, back[5].r);
            Assert.AreEqual(128, back[5].b);
            Assert.AreEqual(1f, loaded.GetPixel(2, 1).r);
        }

        public static void JPEGAndGarbageLoad()
        {
            Texture2D source = new Texture2D(8, 8, TextureFormat.RGB24, false);
            Color[] grey = new Color[64];
            for (int i = 0; i < grey.Length; ++i)
                grey[i] = new Color(0.5f, 0.5f, 0.5f, 1f);
            source.SetPixels(grey);
            byte[] jpg = source.EncodeToJPG(100);
            Texture2D loaded = new Texture2D(1, 1);
            Assert.IsTrue(loaded.LoadImage(jpg));
            Assert.AreEqual(TextureFormat.RGB24, loaded.format);
            Assert.AreEqual(128f / 255f, loaded.GetPixel(3, 3).g, 2f / 255f);

            // Bytes that are no image leave the 8x8 error image.
            Assert.IsFalse(loaded.LoadImage(new byte[] { 1, 2, 3 }));
            Assert.AreEqual(8, loaded.width);
        }

        public static void UnreadableTexturesRaise()
        {
            Texture2D texture = new Texture2D(4, 4);
            texture.Apply(false, true);
            Assert.Throws<NorvaException>(() => texture.GetPixel(0, 0));
            Assert.Throws<NorvaException>(() => texture.GetPixels32());
            Assert.Throws<NorvaException>(() => new Texture2D(-5, 4));
            Assert.Throws<NorvaException>(() => new Texture2D(4, 4).LoadRawTextureData(new byte[3]));
        }

        public static void SamplerSettingsReachTheTexture()
        {
            Texture2D texture = new Texture2D(16, 8, TextureFormat.RGBA32, true);
            Assert.AreEqual(5, texture.mipmapCount);
            texture.filterMode = FilterMode.Point;
            texture.wrapMode = TextureWrapMode.Clamp;
            texture.anisoLevel = 3;
            Assert.AreEqual(FilterMode.Point, texture.filterMode);
            Assert.AreEqual(TextureWrapMode.Clamp, texture.wrapMode);
            Assert.AreEqual(3, texture.anisoLevel);
            Assert.AreEqual(1f / 16f, texture.texelSize.x);
            Assert.AreEqual(1f / 8f, texture.texelSize.y);
        }
    }
}
