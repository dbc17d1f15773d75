// SystemInfo as scripts read it; the native side sets the capabilities and passes
// what it expects of the machine through the environment.
using System;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class SystemInfoScenarios
    {
        static string Expected(string name)
        {
            return Environment.GetEnvironmentVariable("NORVA_EXPECT_" + name);
        }

        public static void MachineFacts()
        {
            Assert.AreEqual(Expected("OS"), SystemInfo.operatingSystem);
            Assert.AreEqual(Expected("MACHINE"), SystemInfo.processorType);
            Assert.AreEqual(Expected("MACHINE"), SystemInfo.deviceModel);
            Assert.AreEqual(Expected("NODE"), SystemInfo.deviceName);
            Assert.AreEqual(int.Parse(Expected("CPUS")), SystemInfo.processorCount);
            Assert.AreEqual(int.Parse(Expected("MEMORY")), SystemInfo.systemMemorySize);
            Assert.AreEqual(SystemInfo.deviceUniqueIdentifier, SystemInfo.deviceUniqueIdentifier);
            Assert.AreEqual(36, SystemInfo.deviceUniqueIdentifier.Length);
            Assert.AreEqual(-1, SystemInfo.graphicsPixelFillrate);
            Assert.AreEqual(1, SystemInfo.deviceType);
            Assert.IsTrue(SystemInfo.supportsAccelerometer);
            Assert.IsTrue(SystemInfo.supportsLocationService);
            Assert.IsTrue(SystemInfo.supportsVertexPrograms);
            Assert.IsFalse(SystemInfo.supportsGyroscope);
            Assert.AreEqual(Expected("MACHINE").StartsWith("iPhone"), SystemInfo.supportsVibration);
        }

        public static void GraphicsFacts()
        {
            Assert.AreEqual("Stand-in renderer", SystemInfo.graphicsDeviceName);
            Assert.AreEqual("Norva", SystemInfo.graphicsDeviceVendor);
            Assert.AreEqual("OpenGL ES 3.0 stand-in", SystemInfo.graphicsDeviceVersion);
            Assert.AreEqual(0x1234, SystemInfo.graphicsDeviceID);
            Assert.AreEqual(0x10de, SystemInfo.graphicsDeviceVendorID);
            Assert.AreEqual(30, SystemInfo.graphicsShaderLevel);
            Assert.AreEqual(255, SystemInfo.graphicsMemorySize);
            Assert.AreEqual(4096, SystemInfo.maxTextureSize);
            Assert.AreEqual(2, SystemInfo.npotSupport);
            Assert.IsTrue(SystemInfo.supports3DTextures);
            Assert.IsFalse(SystemInfo.supportsComputeShaders);
            Assert.IsFalse(SystemInfo.supportsInstancing);
            Assert.IsFalse(SystemInfo.supportsSparseTextures);
            Assert.IsTrue(SystemInfo.supportsStencil);
        }

        public static void RenderTexturesUsable()
        {
            Assert.IsTrue(SystemInfo.supportsRenderTextures);
            Assert.IsTrue(SystemInfo.supportsRenderToCubemap);
            Assert.IsTrue(SystemInfo.supportsImageEffects);
            Assert.AreEqual(4, SystemInfo.supportedRenderTargetCount);
            Assert.IsTrue(SystemInfo.SupportsRenderTextureFormat(RenderTextureFormat.ARGB32));
            Assert.IsFalse(SystemInfo.SupportsRenderTextureFormat(RenderTextureFormat.ARGBHalf));
            Assert.IsTrue(SystemInfo.SupportsRenderTextureFormat(RenderTextureFormat.BGRA32));
            foreach (int format in new int[] { -1, 21 })
            {
                ArgumentException e = Assert.Throws<ArgumentException>(() => SystemInfo.SupportsRenderTextureFormat((RenderTextureFormat)format));
                Assert.AreEqual("Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat", e.Message);
            }
        }

        public static void RenderTexturesSwitchedOff()
        {
            Assert.IsFalse(SystemInfo.supportsRenderTextures);
            Assert.IsFalse(SystemInfo.supportsRenderToCubemap);
            Assert.IsFalse(SystemInfo.supportsImageEffects);
            Assert.AreEqual(0, SystemInfo.supportedRenderTargetCount);
            Assert.IsFalse(SystemInfo.SupportsRenderTextureFormat(RenderTextureFormat.ARGB32));
        }
    }
}
