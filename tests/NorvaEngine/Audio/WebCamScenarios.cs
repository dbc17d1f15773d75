// Camera textures as scripts use them inside the engine: the device list, the
// constructors' requests, reads before and after Play, and the frames of the
// capture stand-in's test pattern and PNG folders, checked against the
// pattern's formula and the files' texels.
using System;
using System.Runtime.CompilerServices;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class WebCamTestNative
    {
        // Sets the camera devices' setting (null: no devices).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetDevices(string setting);

        // Moves the capture clock on by seconds, delivers the frames due and runs the
        // per-frame video texture update.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Frame(double seconds);

        // The GL texture bound to the camera texture's ID, read back as RGBA rows from GL's row 0.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern byte[] ReadBoundTexture(Texture texture, int width, int height);

        // How often the frame was copied to memory since the last call.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int TakeFrameCopies();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int LiveControllers();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyNow(Object target);
    }

    public static class WebCamScenarios
    {
        // The stand-in's test pattern, frame n, texel (x, y) counted from the image's top row.
        static Color32 Pattern(int x, int y, int n)
        {
            return new Color32((byte)((4 * x + 8 * n) & 255), (byte)((4 * y) & 255), (byte)((2 * (x + y)) & 255), 255);
        }

        // GetPixels32 rows run from the image's bottom row up.
        static void ExpectPattern(Color32[] pixels, int width, int height, int frame)
        {
            Assert.AreEqual(width * height, pixels.Length);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    Color32 expected = Pattern(x, height - 1 - y, frame);
                    Color32 got = pixels[y * width + x];
                    Assert.AreEqual(expected.r, got.r, "red at " + x + "," + y);
                    Assert.AreEqual(expected.g, got.g, "green at " + x + "," + y);
                    Assert.AreEqual(expected.b, got.b, "blue at " + x + "," + y);
                    Assert.AreEqual(expected.a, got.a, "alpha at " + x + "," + y);
                }
        }

        public static void WithoutCamerasNothingCaptures()
        {
            WebCamTestNative.SetDevices(null);
            Assert.AreEqual(0, WebCamTexture.devices.Length);
            WebCamTexture texture = new WebCamTexture();
            Assert.AreEqual("no camera available.", texture.deviceName);
            Assert.IsFalse(texture.isPlaying);

            Color before = texture.GetPixel(0, 0);
            Assert.AreEqual(0f, before.r);
            Assert.AreEqual(0f, before.g);
            Assert.AreEqual(0f, before.b);
            Assert.AreEqual(0f, before.a);
            Assert.AreEqual(0, texture.GetPixels(0, 0, 0, 5).Length);
            Color[] block = texture.GetPixels(0, 0, 2, 3);
            Assert.AreEqual(6, block.Length);
            foreach (Color c in block)
                Assert.AreEqual(0f, c.r + c.g + c.b + c.a);

            texture.Play();
            Assert.IsFalse(texture.isPlaying, "no capture started");
            Color32[] pixels = texture.GetPixels32();
            Assert.AreEqual(texture.width * texture.height, pixels.Length);
            foreach (Color32 c in pixels)
                Assert.AreEqual(0, c.r + c.g + c.b + c.a);
            texture.Stop();
            Assert.AreEqual(0, WebCamTestNative.LiveControllers());
        }

        public static void DevicesGetUniqueNamesAndTheirFacing()
        {
            WebCamTestNative.SetDevices("Back=pattern;Back=pattern;Back=pattern,front;Front=pattern:4x4,front;broken");
            WebCamDevice[] devices = WebCamTexture.devices;
            string[] names = { "Back", "Back 1", "Back 1 2", "Front" };
            bool[] front = { false, false, true, true };
            Assert.AreEqual(names.Length, devices.Length);
            for (int i = 0; i < names.Length; ++i)
            {
                Assert.AreEqual(names[i], devices[i].name);
                Assert.AreEqual(front[i], devices[i].isFrontFacing);
            }
            WebCamDevice empty = new WebCamDevice();
            Assert.IsNull(empty.name);
            Assert.IsFalse(empty.isFrontFacing);
        }

        public static void ConstructorsPassTheirRequests()
        {
            WebCamTestNative.SetDevices("First=pattern;Second=pattern");
            // device name, width, height, fps expected
            object[][] cases = {
                new object[] { new WebCamTexture(), "First", 0, 0, 0f },
                new object[] { new WebCamTexture(640, 480), "First", 640, 480, 0f },
                new object[] { new WebCamTexture(320, 240, 15), "First", 320, 240, 15f },
                new object[] { new WebCamTexture("", 640, 480), "First", 640, 480, 0f },
                new object[] { new WebCamTexture("Second"), "Second", 0, 0, 0f },
                new object[] { new WebCamTexture(null), "First", 0, 0, 0f },
                new object[] { new WebCamTexture("Second", -5, 7), "Second", -5, 7, 0f },
                new object[] { new WebCamTexture("Other", 1, 2, 60), "Other", 1, 2, 60f },
            };
            foreach (object[] c in cases)
            {
                WebCamTexture texture = (WebCamTexture)c[0];
                Assert.AreEqual(c[1], texture.deviceName);
                Assert.AreEqual(c[2], texture.requestedWidth);
                Assert.AreEqual(c[3], texture.requestedHeight);
                Assert.AreEqual(c[4], texture.requestedFPS);
                Assert.IsFalse(texture.isPlaying);
            }
            WebCamTexture named = (WebCamTexture)cases[7][0];
            named.Play();
            Assert.IsFalse(named.isPlaying);
        }

        public static void PatternFramesArriveInRGBA()
        {
            WebCamTestNative.SetDevices("Cam=pattern:8x4");
            // 32 frames a second: the clock's steps are exact in binary.
            WebCamTexture texture = new WebCamTexture(0, 0, 32);
            texture.Play();
            Assert.IsTrue(texture.isPlaying);
            WebCamTestNative.Frame(0.0);
            Assert.AreEqual(8, texture.width);
            Assert.AreEqual(4, texture.height);
            Assert.IsFalse(texture.didUpdateThisFrame);
            Assert.IsTrue(texture.videoVerticallyMirrored);
            Assert.AreEqual(90, texture.videoRotationAngle);
            ExpectPattern(texture.GetPixels32(), 8, 4, 0);
            Assert.AreEqual(1, WebCamTestNative.TakeFrameCopies());

            // Reads between two frames copy the camera image once.
            Color c = texture.GetPixel(3, 0);
            Color32 p = Pattern(3, 3, 0);
            Assert.AreEqual(p.r / 255f, c.r, 1e-6f);
            Assert.AreEqual(p.g / 255f, c.g, 1e-6f);
            Assert.AreEqual(p.b / 255f, c.b, 1e-6f);
            Color[] block = texture.GetPixels(1, 2, 2, 2);
            Assert.AreEqual(Pattern(2, 0, 0).r / 255f, block[3].r, 1e-6f);
            Assert.AreEqual(0, WebCamTestNative.TakeFrameCopies());

            // The texture's ID names the GL texture of the newest frame, the image's top row at GL row 0.
            byte[] gl = WebCamTestNative.ReadBoundTexture(texture, 8, 4);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 8; ++x)
                {
                    Color32 e = Pattern(x, y, 0);
                    int i = (y * 8 + x) * 4;
                    Assert.AreEqual(new byte[] { e.r, e.g, e.b, e.a }, new byte[] { gl[i], gl[i + 1], gl[i + 2], gl[i + 3] });
                }

            // Half a frame later nothing new; a frame later the pattern has moved.
            WebCamTestNative.Frame(1.0 / 64.0);
            ExpectPattern(texture.GetPixels32(), 8, 4, 0);
            WebCamTestNative.Frame(1.0 / 64.0);
            Color32[] into = new Color32[32];
            Assert.AreSame(into, texture.GetPixels32(into));
            ExpectPattern(into, 8, 4, 1);
            Assert.AreEqual(1, WebCamTestNative.TakeFrameCopies());

            // Paused: the capture stays, no frames come.
            texture.Pause();
            Assert.IsFalse(texture.isPlaying);
            WebCamTestNative.Frame(1.0);
            ExpectPattern(texture.GetPixels32(), 8, 4, 1);
            texture.Play();
            WebCamTestNative.Frame(0.0);
            ExpectPattern(texture.GetPixels32(), 8, 4, 2);

            texture.Stop();
            Assert.IsFalse(texture.isPlaying);
            Assert.AreEqual(0, WebCamTestNative.LiveControllers());
            Color after = texture.GetPixel(0, 0);
            Assert.AreEqual(0f, after.r + after.g + after.b + after.a);
        }

        public static void ReadsAreCheckedAgainstTheFrame()
        {
            WebCamTestNative.SetDevices("Small=pattern:4x4");
            WebCamTexture texture = new WebCamTexture("Small");
            texture.Play();
            WebCamTestNative.Frame(0.0);
            Assert.IsNull(texture.GetPixels32(new Color32[10]));
            Color[] outside = texture.GetPixels(3, 3, 2, 2);
            Assert.AreEqual(4, outside.Length);
            foreach (Color c in outside)
                Assert.AreEqual(0f, c.r + c.g + c.b + c.a);
            // Clamped by default, wrapped under repeat.
            texture.wrapMode = TextureWrapMode.Clamp;
            Assert.AreEqual(Pattern(3, 0, 0).r / 255f, texture.GetPixel(9, 3).r, 1e-6f);
            texture.wrapMode = TextureWrapMode.Repeat;
            Assert.AreEqual(Pattern(1, 0, 0).r / 255f, texture.GetPixel(5, 3).r, 1e-6f);
            bool readable = texture.isReadable;
            texture.MarkNonReadable();
            Assert.AreEqual(readable, texture.isReadable);
            WebCamTestNative.DestroyNow(texture);
            Assert.AreEqual(0, WebCamTestNative.LiveControllers());
        }

        public static void FolderFramesFollowTheFiles(string folder)
        {
            WebCamTestNative.SetDevices("Files=folder:" + folder + ",front");
            WebCamTexture texture = new WebCamTexture();
            Assert.AreEqual("Files", texture.deviceName);
            texture.Play();
            WebCamTestNative.Frame(0.0);
            Assert.AreEqual(3, texture.width);
            Assert.AreEqual(2, texture.height);
            Color32[] first = texture.GetPixels32();
            // a.png: texel (x, y) from the top is (10x, 20y, 30, 40 + x).
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 3; ++x)
                {
                    Color32 got = first[(1 - y) * 3 + x];
                    Assert.AreEqual(new byte[] { (byte)(10 * x), (byte)(20 * y), 30, (byte)(40 + x) },
                                    new byte[] { got.r, got.g, got.b, got.a });
                }
            // b.png is 4 x 4 of (200, 100, 50, 255): the buffer follows the new size.
            WebCamTestNative.Frame(1.0 / 30.0);
            Assert.AreEqual(4, texture.width);
            Color32[] second = texture.GetPixels32();
            Assert.AreEqual(16, second.Length);
            Assert.AreEqual(200, second[15].r);
            Assert.AreEqual(100, second[0].g);
            texture.Stop();
        }
    }
}
