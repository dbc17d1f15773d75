// Sprite, SpriteRenderer, Sprites.DataUtility, LODGroup and Gradient from scripts
// inside the engine: creation limits, geometry and packing answers, levels and
// their refusals, gradient keys and evaluation.
using System;
using System.Reflection;
using NUnit.Framework;
using NorvaEngine.Sprites;

namespace NorvaEngine.Tests
{
    public static class SpriteLODGradientScenarios
    {
        // Read and changed by the host.
        public static Sprite Shared;
        public static LODGroup Group;

        static Texture2D Square(int side) { return new Texture2D(side, side, TextureFormat.RGBA32, false); }

        public static void SpriteCreation()
        {
            Texture2D texture = Square(4);
            Sprite sprite = Sprite.Create(texture, new Rect(0, 0, 4, 4), new Vector2(0.5f, 0.5f));
            Assert.AreEqual(100f, sprite.pixelsPerUnit);
            Assert.AreEqual(new Rect(0, 0, 4, 4), sprite.rect);
            Assert.AreEqual(texture, sprite.texture);
            Assert.AreEqual(Vector4.zero, sprite.border);
            Assert.IsNull(Sprite.Create(null, new Rect(0, 0, 4, 4), Vector2.zero));

            ArgumentException e = Assert.Throws<ArgumentException>(() => Sprite.Create(texture, new Rect(0, 0, 5, 4), Vector2.zero));
            Assert.AreEqual("Could not create sprite (0.000000, 0.000000, 5.000000, 4.000000) from a 4x4 texture.", e.Message);
            // Corners and sizes that would read outside the texture, or are no numbers, are refused too.
            Rect[] refused = { new Rect(0, 1, 4, 4), new Rect(-1, 0, 2, 2), new Rect(0, -0.5f, 2, 2), new Rect(0, 0, -1, 2),
                               new Rect(float.NaN, 0, 1, 1), new Rect(0, 0, float.PositiveInfinity, 1) };
            foreach (Rect rect in refused)
                Assert.Throws<ArgumentException>(() => Sprite.Create(texture, rect, Vector2.zero), rect.ToString());
            TestNative.DestroyNow(texture);
            Assert.Throws<NullReferenceException>(() => Sprite.Create(texture, new Rect(0, 0, 1, 1), Vector2.zero));
        }

        public static void SpriteGeometry()
        {
            Texture2D texture = Square(4);
            Sprite sprite = Sprite.Create(texture, new Rect(0, 0, 4, 4), new Vector2(0.5f, 0.5f), 4f, 0, SpriteMeshType.FullRect,
                                          new Vector4(4, 6, 8, 10));
            Assert.AreEqual(new Vector2(12f, 16f), DataUtility.GetMinSize(sprite));
            Assert.AreEqual(Vector4.zero, DataUtility.GetPadding(sprite));
            Bounds bounds = sprite.bounds;
            Assert.AreEqual(Vector3.zero, bounds.center);
            Assert.AreEqual(new Vector3(0.5f, 0.5f, 0.1f), bounds.extents);

            Sprite part = Sprite.Create(texture, new Rect(1, 1, 2, 2), Vector2.zero, 100f, 0, SpriteMeshType.FullRect,
                                        new Vector4(0.5f, 0f, 0f, 1f));
            Assert.AreEqual(new Rect(1, 1, 2, 2), part.textureRect);
            Assert.AreEqual(Vector2.zero, part.textureRectOffset);
            Assert.AreEqual(new Vector4(0.25f, 0.25f, 0.75f, 0.75f), DataUtility.GetOuterUV(part));
            Assert.AreEqual(new Vector4(1.5f / 4f, 0.25f, 0.75f, 0.5f), DataUtility.GetInnerUV(part));
            Assert.IsFalse(part.packed);
            NorvaException e = Assert.Throws<NorvaException>(() => { SpritePackingMode mode = part.packingMode; });
            Assert.AreEqual("Sprite is not packed.", e.Message);
            e = Assert.Throws<NorvaException>(() => { SpritePackingRotation rotation = part.packingRotation; });
            Assert.AreEqual("Sprite is not packed.", e.Message);
            Shared = part;
        }

        // The host marked Shared as packed tightly.
        public static void TightlyPackedSprite()
        {
            Assert.IsTrue(Shared.packed);
            Assert.AreEqual(SpritePackingMode.Tight, Shared.packingMode);
            NorvaException e = Assert.Throws<NorvaException>(() => { Rect r = Shared.textureRect; });
            Assert.AreEqual("Sprite is not rectangle-packed. TextureRect is invalid.", e.Message);
            e = Assert.Throws<NorvaException>(() => { Vector2 o = Shared.textureRectOffset; });
            Assert.AreEqual("Sprite is not rectangle-packed. TextureRectOffset is invalid.", e.Message);
            Assert.AreEqual(Vector4.zero, DataUtility.GetPadding(Shared));
        }

        // The host marked Shared as packed in a rectangle, rotated (3).
        public static void RectanglePackedSprite()
        {
            Assert.AreEqual(SpritePackingMode.Rectangle, Shared.packingMode);
            Assert.AreEqual(SpritePackingRotation.Rotate180, Shared.packingRotation);
            Assert.AreEqual(new Rect(1, 1, 2, 2), Shared.textureRect);
        }

        public static void SpriteRenderers()
        {
            Sprite sprite = Sprite.Create(Square(4), new Rect(0, 0, 4, 4), Vector2.zero);
            GameObject go = new GameObject("Drawn");
            SpriteRenderer renderer = go.AddComponent<SpriteRenderer>();
            Assert.IsNull(renderer.sprite);
            renderer.sprite = sprite;
            Assert.AreEqual(sprite, renderer.sprite);
            renderer.color = new Color(0.5f, 2f, -1f, 0.25f);
            Assert.AreEqual(new Color(0.5f, 2f, -1f, 0.25f), renderer.color);
            renderer.sprite = null;
            Assert.IsNull(renderer.sprite);
        }

        static LOD Level(float height, params Renderer[] renderers) { return new LOD(height, renderers); }

        public static void LODLevels()
        {
            GameObject go = new GameObject("lods");
            LODGroup group = go.AddComponent<LODGroup>();
            Assert.AreEqual(3, group.lodCount);
            GameObject drawn = new GameObject("drawn");
            Renderer renderer = drawn.AddComponent<SpriteRenderer>();
            group.SetLODS(new LOD[] { Level(1.5f, renderer, null), Level(0.5f), new LOD(0.25f, null) });
            Assert.AreEqual(3, group.lodCount);

            LOD[] nine = new LOD[9];
            for (int i = 0; i < nine.Length; ++i)
                nine[i] = Level(0.9f - 0.1f * i);
            ScriptLog.Expect(() => group.SetLODS(nine), "SetLODs: Attempting to set more then the maximum number of LODS (8) clamping");
            Assert.AreEqual(8, group.lodCount);

            const string kOrder = "SetLODs: Attempting to set LOD where the screen relative size is greater then or equal to a higher detail LOD level.";
            ScriptLog.Expect(() => group.SetLODS(new LOD[] { Level(0.6f), Level(0.6f) }), kOrder);
            ScriptLog.Expect(() => group.SetLODS(new LOD[] { Level(0.6f), Level(0.3f), Level(0.3f) }), kOrder);
            Assert.AreEqual(8, group.lodCount);

            group.SetLODS(new LOD[] { Level(1.5f, renderer, null), Level(-0.5f) });
            Assert.AreEqual(2, group.lodCount);
            ScriptLog.Expect(() => group.ForceLOD(-1));
            ScriptLog.Expect(() => group.ForceLOD(2), "SetLODs: Attempting to force a LOD outside the number available LODs");
            group.SetLODS(null);
            Assert.AreEqual(0, group.lodCount);
            group.SetLODS(new LOD[] { Level(1.5f, renderer, null), Level(0.5f) });
            Group = group;
        }

        public static void LODGroupSettings()
        {
            LODGroup group = new GameObject("settings").AddComponent<LODGroup>();
            group.localReferencePoint = new Vector3(1f, 2f, 3f);
            Assert.AreEqual(new Vector3(1f, 2f, 3f), group.localReferencePoint);
            group.size = 4.5f;
            Assert.AreEqual(4.5f, group.size);
            Assert.IsTrue(group.enabled);
            group.enabled = false;
            Assert.IsFalse(group.enabled);
            group.enabled = true;
            Assert.IsTrue(group.enabled);
        }

        static GradientColorKey ColorKey(float r, float g, float b, float time) { return new GradientColorKey(new Color(r, g, b, 0.5f), time); }

        public static void GradientEvaluation()
        {
            Gradient gradient = new Gradient();
            foreach (float t in new float[] { -3f, 0f, 0.5f, 1f, 2f })
                Assert.AreEqual(new Color(1f, 1f, 1f, 1f), gradient.Evaluate(t), "time " + t);
            gradient.SetKeys(new GradientColorKey[] { ColorKey(0f, 0f, 0f, 0f), ColorKey(1f, 1f, 1f, 1f) },
                             new GradientAlphaKey[] { new GradientAlphaKey(1f, 0f), new GradientAlphaKey(0f, 1f) });
            Assert.AreEqual(gradient.Evaluate(0f), gradient.Evaluate(-1f));
            Assert.AreEqual(gradient.Evaluate(1f), gradient.Evaluate(2f));
            // 0.5 is 32768 of 65535: a weight of 128 of 256, so 0 + 255 x 128 / 256 = 127 going
            // up, and 255 - 255 x 128 / 256 = 127 going down (the quotient rounds down).
            Assert.AreEqual(new Color(127f / 255f, 127f / 255f, 127f / 255f, 127f / 255f), gradient.Evaluate(0.5f));
            // 0.1 is 6554: a weight of 25, so 255 - 6375 / 256 = 230.
            Assert.AreEqual(230f / 255f, gradient.Evaluate(0.1f).a);

            gradient.alphaKeys = new GradientAlphaKey[] { new GradientAlphaKey(1f, 0f), new GradientAlphaKey(1f, 1f) };
            gradient.colorKeys = new GradientColorKey[] { ColorKey(1f, 0f, 0f, 0.2f), ColorKey(0f, 0f, 1f, 0.8f) };
            Assert.AreEqual(new Color(1f, 0f, 0f, 1f), gradient.Evaluate(0.1f));
            Assert.AreEqual(new Color(0f, 0f, 1f, 1f), gradient.Evaluate(0.9f));
        }

        public static void GradientKeys()
        {
            Gradient gradient = new Gradient();
            Assert.AreEqual(2, gradient.colorKeys.Length);
            Assert.AreEqual(2, gradient.alphaKeys.Length);
            // Given late first: read back sorted, the alpha written ignored.
            gradient.colorKeys = new GradientColorKey[] { ColorKey(0f, 0f, 1f, 0.75f), ColorKey(1f, 0f, 0f, 0.25f) };
            GradientColorKey[] keys = gradient.colorKeys;
            Assert.AreEqual(16384f / 65535f, keys[0].time);
            Assert.AreEqual(new Color(1f, 0f, 0f, 1f), keys[0].color);
            Assert.AreEqual(49151f / 65535f, keys[1].time);
            Assert.AreEqual(new Color(0f, 0f, 1f, 1f), keys[1].color);

            gradient.alphaKeys = new GradientAlphaKey[] { new GradientAlphaKey(0.5f, 0.7f) };
            GradientAlphaKey[] alphas = gradient.alphaKeys;
            Assert.AreEqual(2, alphas.Length);
            Assert.AreEqual(0f, alphas[0].time);
            Assert.AreEqual(1f, alphas[1].time);
            Assert.AreEqual(128f / 255f, alphas[1].alpha);

            // One key: that colour everywhere; none: the first key's colour stays.
            gradient.colorKeys = new GradientColorKey[] { ColorKey(0f, 1f, 0f, 0.4f) };
            Assert.AreEqual(new Color(0f, 1f, 0f, 128f / 255f), gradient.Evaluate(0.05f));
            Assert.AreEqual(new Color(0f, 1f, 0f, 128f / 255f), gradient.Evaluate(0.95f));
            gradient.colorKeys = new GradientColorKey[0];
            keys = gradient.colorKeys;
            Assert.AreEqual(2, keys.Length);
            Assert.AreEqual(new Color(0f, 1f, 0f, 1f), keys[1].color);
            Assert.AreEqual(1f, keys[1].time);
        }

        public static void GradientRefusals()
        {
            Gradient gradient = new Gradient();
            gradient.colorKeys = new GradientColorKey[] { ColorKey(1f, 0f, 0f, 0f), ColorKey(0f, 1f, 0f, 1f) };
            GradientColorKey[] nine = new GradientColorKey[9];
            GradientAlphaKey[] nineAlphas = new GradientAlphaKey[9];
            ScriptLog.Expect(() => gradient.colorKeys = nine, "Max number of color keys is 8 (given 9)");
            ScriptLog.Expect(() => gradient.alphaKeys = nineAlphas, "Max number of alpha keys is 8 (given 9)");
            ScriptLog.Expect(() => gradient.colorKeys = null, "SetKeys: Invalid input ColorKey array");
            ScriptLog.Expect(() => gradient.alphaKeys = null, "SetKeys: Invalid input AlphaKey array");
            GradientAlphaKey[] oneAlpha = { new GradientAlphaKey(0f, 0.5f) };
            ScriptLog.Expect(() => gradient.SetKeys(nine, oneAlpha), "Max number of color keys is 8 (given 9)");
            ScriptLog.Expect(() => gradient.SetKeys(gradient.colorKeys, null), "SetKeys: Invalid input AlphaKey array");
            Assert.AreEqual(new Color(1f, 0f, 0f, 1f), gradient.Evaluate(0f));
            Assert.AreEqual(new Color(0f, 1f, 0f, 1f), gradient.Evaluate(1f));
        }

        // After the clean-up the pointer is cleared: a second clean-up does nothing,
        // every other call raises "GetRef".
        public static void CleanedGradientRaises()
        {
            Gradient gradient = new Gradient();
            MethodInfo cleanup = typeof(Gradient).GetMethod("Cleanup", BindingFlags.NonPublic | BindingFlags.Instance);
            cleanup.Invoke(gradient, null);
            cleanup.Invoke(gradient, null);
            Action[] calls = { () => gradient.Evaluate(0.5f), () => { GradientColorKey[] k = gradient.colorKeys; },
                               () => { GradientAlphaKey[] k = gradient.alphaKeys; },
                               () => gradient.colorKeys = new GradientColorKey[1] };
            foreach (Action call in calls)
            {
                NullReferenceException e = Assert.Throws<NullReferenceException>(() => call());
                Assert.AreEqual("GetRef", e.Message);
            }
        }
    }
}
