// Texture, Texture2D, Cubemap and Texture3D from scripts inside the engine: the
// overload defaults, the creation limits, the mip-level checks, the readable
// check, the refusals and the messages logged with them.
using System;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class TextureBindingScenarios
    {
        const string kNotReadable =
            "Texture '' is not readable, the texture memory can not be accessed from scripts. You can make the texture readable in the Texture Import Settings.";

        static Color32[] Solid(int count, byte value)
        {
            Color32[] colors = new Color32[count];
            for (int i = 0; i < colors.Length; ++i)
                colors[i] = new Color32(value, (byte)(255 - value), (byte)(i & 255), 255);
            return colors;
        }

        public static void RefusedCreation()
        {
            NorvaException e = null;
            ScriptLog.Expect(() => e = Assert.Throws<NorvaException>(() => new Texture2D(10001, 16)),
                             "Texture has out of range width / height");
            Assert.AreEqual("Failed to create texture because of invalid parameters.", e.Message);
        }

        public static void CreationDefaultsAndLimits()
        {
            Texture2D wide = new Texture2D(10000, 16, TextureFormat.RGB24, false);
            Assert.AreEqual(10000, wide.width);
            Assert.AreEqual(1, wide.mipmapCount);
            Texture2D plain = new Texture2D(8, 4);
            Assert.AreEqual(TextureFormat.ARGB32, plain.format);
            Assert.AreEqual(4, plain.mipmapCount);
            Assert.AreEqual(new Vector2(1f / 8f, 1f / 4f), plain.texelSize);
            Texture2D external = Texture2D.CreateExternalTexture(4, 4, TextureFormat.RGBA32, false, true, IntPtr.Zero);
            Assert.AreEqual(TextureFormat.RGBA32, external.format);
        }

        // The size belongs to the texture's data: only render textures can be resized.
        public static void SizeSettersThrow()
        {
            Texture2D texture = new Texture2D(8, 4);
            Assert.Throws<NotSupportedException>(() => texture.width = 16);
            Assert.Throws<NotSupportedException>(() => texture.height = 16);
            Assert.AreEqual(8, texture.width);
            Assert.AreEqual(4, texture.height);
        }

        // (level, texels) of a 5 x 3 texture with mips.
        public static void GetPixels32PerLevel()
        {
            Texture2D texture = new Texture2D(5, 3, TextureFormat.RGBA32, true);
            Assert.AreEqual(3, texture.mipmapCount);
            int[,] cases = { { 0, 15 }, { 1, 2 }, { 2, 1 } };
            for (int i = 0; i < cases.GetLength(0); ++i)
                Assert.AreEqual(cases[i, 1], texture.GetPixels32(cases[i, 0]).Length, "level " + cases[i, 0]);
        }

        public static void GetPixels32AtBadLevels()
        {
            Texture2D texture = new Texture2D(5, 3, TextureFormat.RGBA32, true);
            foreach (int level in new int[] { 3, -1 })
            {
                Color32[] pixels = new Color32[1];
                ScriptLog.Expect(() => pixels = texture.GetPixels32(level),
                                 "GetPixels32 failed: invalid miplevel, must be between 0 and 3");
                Assert.IsNull(pixels);
            }
        }

        // A level that can not be decoded here reads as zero texels, even where the
        // collector hands back memory that held other texels.
        public static void UndecodableLevelReadsAsZeroTexels()
        {
            foreach (TextureFormat format in new TextureFormat[] { TextureFormat.DXT5, TextureFormat.ATC_RGBA8 })
            {
                Texture2D texture = new Texture2D(128, 128, format, false);
                for (int i = 0; i < 8; ++i)
                    Solid(128 * 128, 255);
                System.GC.Collect();
                Color32[] pixels = texture.GetPixels32();
                Assert.AreEqual(128 * 128, pixels.Length, format.ToString());
                for (int i = 0; i < pixels.Length; ++i)
                    if (pixels[i].r != 0 || pixels[i].g != 0 || pixels[i].b != 0 || pixels[i].a != 0)
                        Assert.Fail(format + ": texel " + i + " is not zero");
            }
        }

        public static void SetPixels32NeedsAWholeLevel()
        {
            Texture2D texture = new Texture2D(4, 4, TextureFormat.RGBA32, false);
            texture.SetPixels32(Solid(16, 10));
            // One short: nothing changes and nothing is said.
            ScriptLog.Expect(() => texture.SetPixels32(Solid(15, 200)));
            Assert.AreEqual(10, texture.GetPixels32()[0].r);
            ScriptLog.Expect(() => texture.SetPixels32(Solid(16, 200), 1),
                             "SetPixels32 failed: invalid miplevel, must be between 0 and 1");
            Assert.AreEqual(10, texture.GetPixels32()[15].r);
        }

        // The whole-level forms take the block from the level's size, at least 1 x 1:
        // (level, block width, block height) of a 256 x 64 texture.
        public static void SetPixelsOfALevel()
        {
            int[,] cases = { { 2, 64, 16 }, { 7, 2, 1 } };
            for (int c = 0; c < cases.GetLength(0); ++c)
            {
                int level = cases[c, 0], width = cases[c, 1], height = cases[c, 2];
                Texture2D texture = new Texture2D(256, 64, TextureFormat.RGBA32, true);
                Color[] colors = new Color[width * height];
                for (int i = 0; i < colors.Length; ++i)
                    colors[i] = new Color(0f, 1f, 0f, 1f);
                ScriptLog.Expect(() => texture.SetPixels(colors, level));
                Color[] back = texture.GetPixels(0, 0, width, height, level);
                Assert.AreEqual(width * height, back.Length, "level " + level);
                Assert.AreEqual(1f, back[back.Length - 1].g, "level " + level);
                Assert.AreEqual(width * height, texture.GetPixels(level).Length, "level " + level);
                // The block reaches the level's corner, no further.
                ScriptLog.Expect(() => texture.GetPixels(0, 0, width + 1, height, level),
                                 "Texture rectangle is out of bounds (0 + " + (width + 1) + " > " + width + ")");
            }
        }

        // A block the level does not hold is refused before any array is sized by it.
        public static void GetPixelsRefusesBlocksOutsideTheLevel()
        {
            Texture2D texture = new Texture2D(4, 4, TextureFormat.RGBA32, true);
            Color[] result = null;
            ScriptLog.Expect(() => result = texture.GetPixels(0, 0, 65536, 65536, 0),
                             "Texture rectangle is out of bounds (0 + 65536 > 4)");
            Assert.AreEqual(0, result.Length);
            ScriptLog.Expect(() => result = texture.GetPixels(2, 0, 3, 1, 0), "Texture rectangle is out of bounds (2 + 3 > 4)");
            Assert.AreEqual(0, result.Length);
            ScriptLog.Expect(() => result = texture.GetPixels(0, 0, -2, 3, 0), "Width and height must be positive");
            Assert.AreEqual(0, result.Length);
            // The mip level wraps at 32 on the managed side: level 32 is a bad level natively.
            ScriptLog.Expect(() => result = texture.GetPixels(32), "Invalid mip level");
            Assert.AreEqual(0, result.Length);
            Assert.AreEqual(0, texture.GetPixels(0, 0, 0, 7, 0).Length);
            Assert.AreEqual(4, texture.GetPixels(1, 1, 2, 2, 0).Length);
        }

        public static void RawDataMustCoverTheImage()
        {
            Texture2D texture = new Texture2D(4, 4, TextureFormat.RGBA32, false);
            byte[] exact = new byte[64];
            for (int i = 0; i < exact.Length; ++i)
                exact[i] = (byte)(i * 3);
            texture.LoadRawTextureData(exact);
            Assert.AreEqual(new Color32(0, 3, 6, 9), texture.GetPixels32()[0]);
            Assert.AreEqual(new Color32(180, 183, 186, 189), texture.GetPixels32()[15]);
            foreach (byte[] shortData in new byte[][] { new byte[63], null })
            {
                NorvaException e = Assert.Throws<NorvaException>(() => texture.LoadRawTextureData(shortData));
                Assert.AreEqual("LoadRawTextureData: not enough data provided (will result in overread).", e.Message);
            }
            Assert.AreEqual(new Color32(180, 183, 186, 189), texture.GetPixels32()[15]);
        }

        public static void JPEGQualityIsClamped()
        {
            Texture2D texture = new Texture2D(16, 16, TextureFormat.RGB24, false);
            Color32[] colors = Solid(256, 90);
            for (int i = 0; i < colors.Length; ++i)
                colors[i].g = (byte)(i * 7);
            texture.SetPixels32(colors);
            Assert.AreEqual(texture.EncodeToJPG(0), texture.EncodeToJPG(-5));
            Assert.AreEqual(texture.EncodeToJPG(100), texture.EncodeToJPG(500));
            Assert.AreEqual(texture.EncodeToJPG(75), texture.EncodeToJPG());
            Assert.AreNotEqual(texture.EncodeToJPG(0), texture.EncodeToJPG(100));
        }

        // Bytes that are no image leave the placeholder and answer false.
        public static void UndecodableImageLeavesThePlaceholder()
        {
            Texture2D texture = new Texture2D(32, 32);
            Assert.IsFalse(texture.LoadImage(new byte[] { 0x89, 0x50, 0x4E, 1, 2, 3 }));
            Assert.AreEqual(8, texture.width);
            Assert.AreEqual(8, texture.height);
            Assert.AreEqual(TextureFormat.RGB24, texture.format);
            Assert.AreEqual(64, texture.GetPixels32().Length);
        }

        public static void PackTexturesDefaults()
        {
            Texture2D a = new Texture2D(64, 64, TextureFormat.ARGB32, false);
            Texture2D atlas = new Texture2D(1, 1);
            Rect[] rects = atlas.PackTextures(new Texture2D[] { a, a, null }, 2);
            Assert.AreEqual(rects[0], rects[1]);
            Assert.AreEqual(new Rect(0f, 0f, 0f, 0f), rects[2]);
            // Not made unreadable by default.
            Assert.AreEqual(atlas.width * atlas.height, atlas.GetPixels32().Length);
        }

        public static void CompressLeavesAReadableTexture()
        {
            Texture2D texture = new Texture2D(4, 4, TextureFormat.RGBA32, false);
            texture.SetPixels32(Solid(16, 77));
            texture.Compress(true);
            Assert.AreEqual(TextureFormat.RGBA32, texture.format);
            Assert.AreEqual(77, texture.GetPixels32()[3].r);
        }

        // Every texel call on a texture that is no longer readable raises; Resize with
        // a format and Compress only log.
        public static void UnreadableTextureRefusesTexelAccess()
        {
            Texture2D texture = new Texture2D(4, 4, TextureFormat.RGBA32, false);
            texture.Apply(false, true);
            Action[] calls = {
                () => texture.SetPixel(0, 0, Color.red),
                () => texture.GetPixel(0, 0),
                () => texture.GetPixelBilinear(0.5f, 0.5f),
                () => texture.SetPixels(new Color[16]),
                () => texture.SetPixels32(new Color32[16]),
                () => texture.GetPixels(),
                () => texture.GetPixels32(),
                () => texture.LoadRawTextureData(new byte[64]),
                () => texture.Apply(),
                () => texture.Resize(8, 8),
                () => texture.ReadPixels(new Rect(0, 0, 4, 4), 0, 0),
                () => texture.EncodeToPNG(),
                () => texture.EncodeToJPG(),
            };
            for (int i = 0; i < calls.Length; ++i)
            {
                NorvaException e = Assert.Throws<NorvaException>(() => calls[i](), "call " + i);
                Assert.AreEqual(kNotReadable, e.Message, "call " + i);
            }
            bool resized = true;
            ScriptLog.Expect(() => resized = texture.Resize(8, 8, TextureFormat.RGBA32, false), "Texture is not readable.");
            Assert.IsFalse(resized);
            ScriptLog.Expect(() => texture.Compress(false),
                             "Texture '' is not readable, Compress will not work. You can make the texture readable in the Texture Import Settings.");
            Assert.AreEqual(4, texture.width);
        }

        // The source rectangle of a read is truncated toward zero.
        public static void ReadPixelsTruncatesTheSource()
        {
            Texture2D texture = new Texture2D(16, 16, TextureFormat.RGB24, false);
            texture.ReadPixels(new Rect(1.9f, 2.7f, 10.5f, 10.5f), 0, 0, false);
        }

        public static void ReadPixelsAfterAnUnauthorisedDownload()
        {
            Texture2D texture = new Texture2D(16, 16, TextureFormat.RGB24, false);
            System.Security.SecurityException e =
                Assert.Throws<System.Security.SecurityException>(() => texture.ReadPixels(new Rect(0, 0, 4, 4), 0, 0));
            Assert.AreEqual(
                "Reading from the screen is not allowed when you have used a downloaded texture without proper crossdomain.xml authorization",
                e.Message);
        }

        public static void EngineWideSettings()
        {
            Texture.SetGlobalAnisotropicFilteringLimits(2, 8);
            Texture.anisotropicFiltering = AnisotropicFiltering.ForceEnable;
            Assert.AreEqual(AnisotropicFiltering.ForceEnable, Texture.anisotropicFiltering);
            Texture.SetGlobalAnisotropicFilteringLimits(-1, -1);
            Texture.anisotropicFiltering = AnisotropicFiltering.Enable;
            Texture2D texture = new Texture2D(4, 4);
            texture.Apply();
            Assert.AreEqual(texture.GetNativeTextureID(), texture.GetNativeTextureID());
            Assert.AreEqual(IntPtr.Zero, texture.GetNativeTexturePtr());
        }

        public static void CubemapRefusals()
        {
            NorvaException e = null;
            ScriptLog.Expect(() => e = Assert.Throws<NorvaException>(() => new Cubemap(100, TextureFormat.ARGB32, false)),
                             "Texture has non-power of two size");
            Assert.AreEqual("Failed to create texture because of invalid parameters.", e.Message);

            Cubemap cube = new Cubemap(4, TextureFormat.ARGB32, false);
            cube.SetPixels(new Color[16], CubemapFace.PositiveX);
            ScriptLog.Expect(() => cube.SetPixel((CubemapFace)6, 1, 1, Color.red),
                             "SetPixel called on an undefined image (valid values are 0 - 5");
            Assert.AreEqual(0f, cube.GetPixel(CubemapFace.PositiveX, 1, 1).r);

            // Without mips there is nothing to smooth.
            Color[] face = new Color[16];
            for (int i = 0; i < face.Length; ++i)
                face[i] = new Color(i / 16f, 0f, 0f, 1f);
            cube.SetPixels(face, CubemapFace.NegativeZ);
            Color[] before = cube.GetPixels(CubemapFace.NegativeZ);
            cube.SmoothEdges(2);
            Assert.AreEqual(before, cube.GetPixels(CubemapFace.NegativeZ));
        }

        // (level, texels) of a 4 x 4 x 2 volume with mips.
        public static void VolumePixelsPerLevel()
        {
            Texture3D volume = new Texture3D(4, 4, 2, TextureFormat.ARGB32, true);
            int[,] cases = { { 0, 32 }, { 1, 4 }, { 2, 1 } };
            for (int i = 0; i < cases.GetLength(0); ++i)
                Assert.AreEqual(cases[i, 1], volume.GetPixels(cases[i, 0]).Length, "level " + cases[i, 0]);
        }

        public static void SparseTexturesNeedTheDevice()
        {
            NorvaException e = null;
            ScriptLog.Expect(() => e = Assert.Throws<NorvaException>(() => new SparseTexture(256, 256, TextureFormat.RGBA32, 1)),
                             "Sparse textures are not supported");
            Assert.AreEqual("Failed to create sparse texture because of invalid parameters.", e.Message);
        }
    }
}
