// The scene's fog, ambient light, skybox and lightmaps from scripts.
using System;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class RenderSettingsScenarios
    {
        public static void FogOn()
        {
            RenderSettings.fogMode = FogMode.Linear;
            RenderSettings.fogStartDistance = 5f;
            RenderSettings.fogEndDistance = 50f;
            RenderSettings.fogDensity = 0.2f;
            RenderSettings.fog = true;
            Assert.IsTrue(RenderSettings.fog);
            Assert.AreEqual(FogMode.Linear, RenderSettings.fogMode);
        }

        // The stored values stay while the device gets the values of no fog.
        public static void FogOff()
        {
            RenderSettings.fog = false;
            Assert.AreEqual(5f, RenderSettings.fogStartDistance);
            Assert.AreEqual(50f, RenderSettings.fogEndDistance);
            Assert.AreEqual(0.2f, RenderSettings.fogDensity);
        }

        public static void ColoursStrengthsAndSkybox()
        {
            RenderSettings.fogColor = new Color(0.5f, 0.25f, 1f, 1f);
            Assert.AreEqual(new Color(0.5f, 0.25f, 1f, 1f), RenderSettings.fogColor);
            RenderSettings.ambientLight = new Color(0.1f, 0.2f, 0.3f, 1f);
            Assert.AreEqual(new Color(0.1f, 0.2f, 0.3f, 1f), RenderSettings.ambientLight);
            RenderSettings.haloStrength = 0.75f;
            RenderSettings.flareStrength = 2f;
            RenderSettings.flareFadeSpeed = 4f;
            Assert.AreEqual(0.75f, RenderSettings.haloStrength);
            Assert.AreEqual(2f, RenderSettings.flareStrength);
            Assert.AreEqual(4f, RenderSettings.flareFadeSpeed);
            Material sky = new Material("Shader \"Test/Sky\" { SubShader { Pass { Color (0, 0, 1, 1) } } }");
            RenderSettings.skybox = sky;
            Assert.AreSame(sky, RenderSettings.skybox);
            RenderSettings.skybox = null;
            Assert.IsNull(RenderSettings.skybox);
        }

        public static void Lightmaps()
        {
            Texture2D far = new Texture2D(4, 4);
            Texture2D near = new Texture2D(2, 2);
            LightmapData first = new LightmapData();
            first.lightmapFar = far;
            first.lightmapNear = near;
            LightmapData second = new LightmapData();
            second.lightmapFar = near;
            LightmapSettings.lightmaps = new LightmapData[] { first, second };
            LightmapData[] read = LightmapSettings.lightmaps;
            Assert.AreEqual(2, read.Length);
            Assert.AreSame(far, read[0].lightmapFar);
            Assert.AreSame(near, read[0].lightmapNear);
            Assert.AreSame(near, read[1].lightmapFar);
            Assert.IsNull(read[1].lightmapNear);

            // A null element raises and leaves the list as it was.
            NullReferenceException e = Assert.Throws<NullReferenceException>(
                () => LightmapSettings.lightmaps = new LightmapData[] { null, second });
            Assert.AreEqual("Element 0 is null", e.Message);
            e = Assert.Throws<NullReferenceException>(() => LightmapSettings.lightmaps = new LightmapData[] { first, null });
            Assert.AreEqual("Element 1 is null", e.Message);
            Assert.AreEqual(2, LightmapSettings.lightmaps.Length);

            LightmapSettings.lightmaps = null;
            Assert.AreEqual(0, LightmapSettings.lightmaps.Length);
        }

        public static void LightmapModes()
        {
            foreach (int mode in new int[] { -1, 4, int.MinValue })
            {
                ArgumentException e = Assert.Throws<ArgumentException>(() => LightmapSettings.lightmapsMode = (LightmapsMode)mode);
                Assert.AreEqual("Invalid value for lightmapsmode", e.Message);
            }
            LightmapSettings.lightmapsMode = LightmapsMode.Reserved;
            Assert.AreEqual(LightmapsMode.Reserved, LightmapSettings.lightmapsMode);
            ColorSpace baked = LightmapSettings.bakedColorSpace;
            LightmapSettings.bakedColorSpace = baked == ColorSpace.Linear ? ColorSpace.Gamma : ColorSpace.Linear;
            Assert.AreEqual(baked, LightmapSettings.bakedColorSpace);
        }
    }
}
