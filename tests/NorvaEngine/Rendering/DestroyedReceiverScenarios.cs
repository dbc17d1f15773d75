// Every class of the texture, material, sprite, LOD and wind-zone calls raises
// the null-reference exception for a receiver whose native object is gone.
using System;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class DestroyedReceiverScenarios
    {
        static void Raises(Object target, params Action[] calls)
        {
            TestNative.DestroyNow(target);
            for (int i = 0; i < calls.Length; ++i)
                Assert.Throws<NullReferenceException>(() => calls[i](), target.GetType().Name + " call " + i);
        }

        public static void DestroyedReceiversRaise()
        {
            Texture2D texture = new Texture2D(4, 4);
            Raises(texture, () => { int w = texture.width; }, () => { FilterMode f = texture.filterMode; }, () => texture.GetPixel(0, 0),
                   () => texture.Apply(), () => texture.EncodeToPNG(), () => texture.Resize(2, 2, TextureFormat.RGBA32, false));
            Cubemap cube = new Cubemap(4, TextureFormat.ARGB32, false);
            Raises(cube, () => { TextureFormat f = cube.format; }, () => cube.GetPixel(CubemapFace.PositiveX, 0, 0), () => cube.SmoothEdges());
            Texture3D volume = new Texture3D(2, 2, 2, TextureFormat.ARGB32, false);
            Raises(volume, () => { int d = volume.depth; }, () => volume.GetPixels());
            RenderTexture target = new RenderTexture(8, 8, 0);
            Raises(target, () => { int w = target.width; }, () => target.Create(), () => target.DiscardContents(true, false),
                   () => { int d = target.depth; });
            Material material = new Material("Shader \"Test/Gone\" { SubShader { Pass { Color (1, 1, 1, 1) } } }");
            Shader shader = material.shader;
            Raises(material, () => material.GetFloat("_X"), () => material.SetColor("_Color", Color.red), () => material.SetPass(0),
                   () => { string[] k = material.shaderKeywords; });
            Raises(shader, () => { bool s = shader.isSupported; }, () => { int q = shader.renderQueue; });
            Sprite sprite = Sprite.Create(new Texture2D(4, 4), new Rect(0, 0, 4, 4), Vector2.zero);
            Raises(sprite, () => { Rect r = sprite.rect; }, () => { Texture2D t = sprite.texture; },
                   () => Sprites.DataUtility.GetPadding(sprite), () => Sprites.DataUtility.GetMinSize(sprite));
            SpriteRenderer renderer = new GameObject("r").AddComponent<SpriteRenderer>();
            Raises(renderer, () => { Color c = renderer.color; }, () => renderer.sprite = null);
            LODGroup group = new GameObject("g").AddComponent<LODGroup>();
            Raises(group, () => { float s = group.size; }, () => group.SetLODS(new LOD[0]), () => { Vector3 p = group.localReferencePoint; });
            WindZone wind = new GameObject("w").AddComponent<WindZone>();
            Raises(wind, () => { float r = wind.radius; }, () => wind.windMain = 2f);
        }

        // The wind zone's six settings are plain stores, any value accepted.
        public static void WindZoneSettings()
        {
            WindZone wind = new GameObject("wind").AddComponent<WindZone>();
            wind.mode = WindZoneMode.Spherical;
            wind.radius = -4f;
            wind.windMain = 1.5f;
            wind.windTurbulence = 2.5f;
            wind.windPulseMagnitude = 3.5f;
            wind.windPulseFrequency = -0.5f;
            Assert.AreEqual(WindZoneMode.Spherical, wind.mode);
            Assert.AreEqual(-4f, wind.radius);
            Assert.AreEqual(1.5f, wind.windMain);
            Assert.AreEqual(2.5f, wind.windTurbulence);
            Assert.AreEqual(3.5f, wind.windPulseMagnitude);
            Assert.AreEqual(-0.5f, wind.windPulseFrequency);
        }

        public static void DestroyedComputeShaderRaises(ComputeShader shader)
        {
            Assert.Throws<NullReferenceException>(() => shader.FindKernel("Main"));
            Assert.Throws<NullReferenceException>(() => shader.SetFloat("_Shared", 1f));
            Assert.Throws<NullReferenceException>(() => shader.Dispatch(0, 1, 1, 1));
        }

        public static void DestroyedTextAssetRaises(TextAsset asset)
        {
            Assert.Throws<NullReferenceException>(() => { string t = asset.text; });
            Assert.Throws<NullReferenceException>(() => { byte[] b = asset.bytes; });
        }
    }
}
