// Lights, light probe groups, projectors, skyboxes, lens flares and light
// probes from scripts.
using System;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class SceneEffectsScenarios
    {
        static Light MakeLight(string name, LightType type)
        {
            Light light = new GameObject(name).AddComponent<Light>();
            light.type = type;
            return light;
        }

        public static void LightSettingsKeepTheirRanges()
        {
            Light light = MakeLight("Settings", LightType.Spot);
            // Value set, value read back.
            float[,] intensities = { { 9f, 8f }, { -1f, 0f }, { 10f, 8f }, { 2.5f, 2.5f } };
            for (int i = 0; i < intensities.GetLength(0); ++i)
            {
                light.intensity = intensities[i, 0];
                Assert.AreEqual(intensities[i, 1], light.intensity);
            }
            float[,] ranges = { { -5f, 0f }, { -1f, 0f }, { float.NaN, 0f }, { 12f, 12f } };
            for (int i = 0; i < ranges.GetLength(0); ++i)
            {
                light.range = ranges[i, 0];
                Assert.AreEqual(ranges[i, 1], light.range);
            }
            // The shadow values are stored as given until the consistency check runs.
            light.shadowBias = 20f;
            light.shadowSoftness = 0.5f;
            light.shadowSoftnessFade = 9f;
            light.shadowStrength = 3f;
            Assert.AreEqual(20f, light.shadowBias);
            Assert.AreEqual(0.5f, light.shadowSoftness);
            float[,] angles = { { 200f, 179f }, { 0f, 1f }, { 45f, 45f } };
            for (int i = 0; i < angles.GetLength(0); ++i)
            {
                light.spotAngle = angles[i, 0];
                Assert.AreEqual(angles[i, 1], light.spotAngle);
            }
            Assert.AreEqual(10f, light.shadowBias);
            Assert.AreEqual(1f, light.shadowSoftness);
            Assert.AreEqual(5f, light.shadowSoftnessFade);
            Assert.AreEqual(3f, light.shadowStrength);
            light.cookieSize = -2f;
            Assert.AreEqual(0f, light.cookieSize);

            light.color = new Color(0.25f, 0.5f, 0.75f, 1f);
            Assert.AreEqual(new Color(0.25f, 0.5f, 0.75f, 1f), light.color);
            light.shadows = LightShadows.Soft;
            Assert.AreEqual(LightShadows.Soft, light.shadows);
            light.cullingMask = 1 << 8;
            Assert.AreEqual(1 << 8, light.cullingMask);
            light.alreadyLightmapped = true;
            Assert.IsTrue(light.alreadyLightmapped);

            light.renderMode = LightRenderMode.ForceVertex;
            foreach (int mode in new int[] { 3, -1 })
            {
                ArgumentException e = Assert.Throws<ArgumentException>(() => light.renderMode = (LightRenderMode)mode);
                Assert.AreEqual("Invalid value for renderMode", e.Message);
            }
            Assert.AreEqual(LightRenderMode.ForceVertex, light.renderMode);

            Assert.AreEqual(0f, light.inertSingleA);
            light.inertSingleB = 4f;
            Assert.AreEqual(0f, light.inertSingleB);
            Assert.IsTrue(light.inertFlag);
        }

        public static void SpotCookiesMustBeSquare()
        {
            Light spot = MakeLight("Spot", LightType.Spot);
            spot.cookie = new Texture2D(128, 64);
            Assert.IsNull(spot.cookie);
            Texture2D square = new Texture2D(64, 64);
            spot.cookie = square;
            Assert.AreSame(square, spot.cookie);
            // A point light takes cube maps only.
            Light point = MakeLight("Point", LightType.Point);
            point.cookie = square;
            Assert.IsNull(point.cookie);
        }

        public static void PixelLightCountIsTheQualityLevels()
        {
            Light.pixelLightCount = 3;
            Assert.AreEqual(3, QualitySettings.pixelLightCount);
            QualitySettings.pixelLightCount = 7;
            Assert.AreEqual(7, Light.pixelLightCount);
        }

        public static void GetLightsFiltersByTypeAndLayer()
        {
            Light first = MakeLight("First", LightType.Directional);
            first.cullingMask = 1 << 20;
            Light other = MakeLight("Other", LightType.Directional);
            other.cullingMask = 1 << 21;
            MakeLight("Point", LightType.Point).cullingMask = 1 << 20;
            Light second = MakeLight("Second", LightType.Directional);
            CollectionAssert.AreEqual(new Light[] { first, second }, Light.GetLights(LightType.Directional, 20));
            // The layer's low byte: 276 is layer 20.
            CollectionAssert.AreEqual(new Light[] { first, second }, Light.GetLights(LightType.Directional, 276));
            Assert.AreEqual(0, Light.GetLights(LightType.Directional, 32).Length);
            Assert.AreEqual(0, Light.GetLights(LightType.Area, 20).Length);
            // Disabled lights leave the list.
            first.enabled = false;
            CollectionAssert.AreEqual(new Light[] { second }, Light.GetLights(LightType.Directional, 20));
        }

        public static void ProbeGroupsKeepNoPositions()
        {
            LightProbeGroup group = new GameObject("Probes").AddComponent<LightProbeGroup>();
            Assert.AreEqual(0, group.probePositions.Length);
            group.probePositions = new Vector3[] { Vector3.one, Vector3.zero };
            Assert.AreEqual(0, group.probePositions.Length);
        }

        // A flare the engine made, on a light and a lens flare.
        public static void FlaresOfLightsAndLensFlares(Flare flare)
        {
            Light light = MakeLight("Flared", LightType.Point);
            light.flare = flare;
            Assert.AreSame(flare, light.flare);
            LensFlare lens = new GameObject("Lens").AddComponent<LensFlare>();
            lens.flare = flare;
            Assert.AreSame(flare, lens.flare);
            lens.color = new Color(0.1f, 0.7f, 1.9f, -0.5f);
            Assert.AreEqual(new Color(0.1f, 0.7f, 1.9f, -0.5f), lens.color);
            lens.brightness = 0.25f;
            lens.fadeSpeed = 6f;
            Assert.AreEqual(0.25f, lens.brightness);
            Assert.AreEqual(6f, lens.fadeSpeed);
            lens.flare = null;
            Assert.IsNull(lens.flare);
        }

        public static void ProjectorsAndSkyboxesStoreWhatTheyAreGiven()
        {
            Projector projector = new GameObject("Projector").AddComponent<Projector>();
            projector.nearClipPlane = 3f;
            projector.farClipPlane = 1f;
            projector.fieldOfView = -30f;
            projector.aspectRatio = 0f;
            projector.orthographicSize = 7f;
            projector.ignoreLayers = -1;
            Assert.AreEqual(3f, projector.nearClipPlane);
            Assert.AreEqual(1f, projector.farClipPlane);
            Assert.AreEqual(-30f, projector.fieldOfView);
            Assert.AreEqual(0f, projector.aspectRatio);
            Assert.AreEqual(-1, projector.ignoreLayers);
            foreach (bool value in new bool[] { true, false })
            {
                projector.orthographic = value;
                Assert.AreEqual(value, projector.orthographicAlias);
                projector.orthographicAlias = !value;
                Assert.AreEqual(!value, projector.orthographic);
            }
            projector.orthographicSizeAlias = 2f;
            Assert.AreEqual(2f, projector.orthographicSize);
            Assert.AreEqual(2f, projector.orthographicSizeAlias);
            Material material = new Material("Shader \"Test/Projected\" { SubShader { Pass { } } }");
            projector.material = material;
            Assert.AreSame(material, projector.material);
            projector.material = null;
            Assert.IsNull(projector.material);

            Skybox skybox = new GameObject("Sky").AddComponent<Skybox>();
            Assert.IsNull(skybox.material);
            skybox.material = material;
            Assert.AreSame(material, skybox.material);
        }

        // The engine's probe set: five probes in eight cells.
        public static void LightProbesFromScripts(LightProbes probes)
        {
            Assert.AreEqual(5, probes.count);
            Assert.AreEqual(8, probes.cellCount);
            Vector3[] positions = probes.positions;
            Assert.AreEqual(5, positions.Length);
            Assert.AreEqual(new Vector3(1f, 1f, 1f), positions[4]);
            // A copy: changing it changes nothing.
            positions[4] = Vector3.zero;
            Assert.AreEqual(new Vector3(1f, 1f, 1f), probes.positions[4]);
            float[] coefficients = probes.coefficients;
            Assert.AreEqual(5 * 27, coefficients.Length);

            // At a probe the blend is that probe's own set.
            float[] result = new float[27];
            probes.GetInterpolatedLightProbe(new Vector3(1f, 1f, 1f), null, result);
            for (int i = 0; i < 27; ++i)
                Assert.AreEqual(coefficients[4 * 27 + i], result[i], 1e-5f);
            ArgumentException e =
                Assert.Throws<ArgumentException>(() => probes.GetInterpolatedLightProbe(Vector3.zero, null, new float[26]));
            Assert.AreEqual("Coefficients array must have 9*3 elements", e.Message);

            e = Assert.Throws<ArgumentException>(() => probes.coefficients = new float[27]);
            Assert.AreEqual("Coefficients array must have probeCount*9*3 elements", e.Message);
            for (int i = 0; i < coefficients.Length; ++i)
                coefficients[i] = 0.5f;
            probes.coefficients = coefficients;
            Assert.AreEqual(0.5f, probes.coefficients[5 * 27 - 1]);

            LightmapSettings.lightProbes = probes;
            Assert.AreSame(probes, LightmapSettings.lightProbes);
            LightmapSettings.lightProbes = null;
            Assert.IsNull(LightmapSettings.lightProbes);
        }

        public static void ProbesWithoutCellsGiveZeros(LightProbes empty)
        {
            float[] result = new float[27];
            for (int i = 0; i < 27; ++i)
                result[i] = 1f;
            empty.GetInterpolatedLightProbe(Vector3.zero, null, result);
            foreach (float value in result)
                Assert.AreEqual(0f, value);
            Assert.AreEqual(0, empty.positions.Length);
            Assert.AreEqual(0, empty.coefficients.Length);
        }

        public static void LightmapDataAccessorsShareTheirFields()
        {
            LightmapData data = new LightmapData();
            Texture2D first = new Texture2D(2, 2), second = new Texture2D(2, 2);
            data.lightmap = first;
            Assert.AreSame(first, data.mainLightmap);
            data.indirectLightmap = second;
            Assert.AreSame(second, data.lightmapNear);
            data.mainLightmap = second;
            Assert.AreSame(second, data.lightmap);
        }

        // Every class's members raise on a destroyed receiver.
        public static void DestroyedReceiversRaise(GameObject owner)
        {
            Light light = (Light)owner.GetComponent(typeof(Light));
            LightProbeGroup group = (LightProbeGroup)owner.GetComponent(typeof(LightProbeGroup));
            Projector projector = (Projector)owner.GetComponent(typeof(Projector));
            Skybox skybox = (Skybox)owner.GetComponent(typeof(Skybox));
            LensFlare lens = (LensFlare)owner.GetComponent(typeof(LensFlare));
            Assert.IsNotNull(light);
            Assert.IsNotNull(group);
            Assert.IsNotNull(projector);
            Assert.IsNotNull(skybox);
            Assert.IsNotNull(lens);
            TestNative.DestroyNow(owner);
            TestDelegate[] calls = new TestDelegate[] {
                () => { float f = light.intensity; },
                () => { light.color = Color.red; },
                () => { light.renderMode = LightRenderMode.Auto; },
                () => { Texture t = light.cookie; },
                () => { projector.fieldOfView = 1f; },
                () => { Material m = projector.material; },
                () => { Material m = skybox.material; },
                () => { lens.brightness = 1f; },
                () => { Color c = lens.color; },
            };
            foreach (TestDelegate call in calls)
                Assert.Throws<NullReferenceException>(call);
            // The probe group's calls do not look at their receiver.
            Assert.AreEqual(0, group.probePositions.Length);
        }

        public static void DestroyedProbesRaise(LightProbes probes)
        {
            TestNative.DestroyNow(probes);
            Assert.Throws<NullReferenceException>(() => { int n = probes.count; });
            Assert.Throws<NullReferenceException>(() => probes.GetInterpolatedLightProbe(Vector3.zero, null, new float[27]));
        }
    }
}
