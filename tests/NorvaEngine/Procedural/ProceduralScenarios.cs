// The procedural material and texture API as scripts use it inside the
// engine, on a material the test program made: defaults for unknown names,
// the loading behaviour behind isLoadTimeGenerated, input changes, property
// descriptions, presets and the pixels of a generated texture.
using System.Runtime.CompilerServices;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    // Test-only internal calls of the test program.
    public static class ProceduralTestNative
    {
        // A readable material with a float "f", an enumeration "e" (items 5 and 7),
        // a float2 "pair" and one generated 4 x 3 texture "out".
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern ProceduralMaterial MakeMaterial();
    }

    public static class ProceduralScenarios
    {
        public static void UnknownNamesReadDefaults()
        {
            ProceduralMaterial material = ProceduralTestNative.MakeMaterial();
            Assert.IsFalse(material.HasProceduralProperty("nope"));
            Assert.AreEqual(0f, material.GetProceduralFloat("nope"));
            Assert.AreEqual(-1, material.GetProceduralEnum("nope"));
            Assert.IsFalse(material.GetProceduralBoolean("nope"));
            Assert.AreEqual(new Vector4(0, 0, 0, 0), material.GetProceduralVector("nope"));
            Assert.IsNull(material.GetProceduralTexture("nope"));
            material.SetProceduralFloat("nope", 3f);
            Assert.IsTrue(material.HasProceduralProperty("f"));
        }

        public static void LoadTimeGenerationSetsTheLoadingBehaviour()
        {
            ProceduralMaterial material = ProceduralTestNative.MakeMaterial();
            material.isLoadTimeGenerated = false;
            Assert.AreEqual(ProceduralLoadingBehavior.DoNothing, material.loadingBehavior);
            Assert.IsFalse(material.isLoadTimeGenerated);
            material.isLoadTimeGenerated = true;
            Assert.AreEqual(ProceduralLoadingBehavior.Generate, material.loadingBehavior);
            Assert.AreEqual((ProceduralLoadingBehavior)1, material.loadingBehavior);
            Assert.IsTrue(material.isLoadTimeGenerated);
            Assert.IsTrue(ProceduralMaterial.isSupported);
        }

        public static void InputsChangeAndDescribeThemselves()
        {
            ProceduralMaterial material = ProceduralTestNative.MakeMaterial();
            material.SetProceduralFloat("f", 0.25f);
            Assert.AreEqual(0.25f, material.GetProceduralFloat("f"));
            material.SetProceduralEnum("e", 1);
            Assert.AreEqual(1, material.GetProceduralEnum("e"));
            material.SetProceduralVector("pair", new Vector4(0.5f, 1f, 9f, 9f));
            Assert.IsTrue(material.preset.Contains("value=\"0.500000,1.000000\""));
            material.cacheSize = ProceduralCacheSize.Medium;
            Assert.AreEqual(2, (int)material.cacheSize);
            material.isReadable = false;
            Assert.IsFalse(material.isReadable);
            material.isReadable = true;
            ProceduralPropertyDescription[] descriptions = material.GetProceduralPropertyDescriptions();
            Assert.AreEqual(3, descriptions.Length);
            Assert.AreEqual("e", descriptions[1].name);
            Assert.AreEqual(ProceduralPropertyType.Enum, descriptions[1].type);
            Assert.AreEqual(new string[] { "five", "seven" }, descriptions[1].enumOptions);
        }

        public static void GeneratedTexturesGiveTheirPixels()
        {
            ProceduralMaterial material = ProceduralTestNative.MakeMaterial();
            ProceduralTexture texture = material.GetGeneratedTexture("out");
            Assert.IsNotNull(texture);
            Assert.IsNull(material.GetGeneratedTexture("none"));
            Assert.AreEqual(1, material.GetGeneratedTextures().Length);
            Assert.IsTrue(texture.HasBeenGenerated());
            Assert.IsTrue(texture.hasAlpha);
            Assert.AreSame(material, texture.GetProceduralMaterial());
            Assert.AreEqual(1, texture.GetPixels32(0, 0, 0, -5).Length);
            Color32[] all = texture.GetPixels32(0, 0, 4, 3);
            Assert.AreEqual(12, all.Length);
            Assert.AreEqual(4, all[1].r);
            Assert.AreEqual(47, all[11].a);
        }
    }
}
