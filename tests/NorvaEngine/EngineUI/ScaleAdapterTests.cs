// The canvas scale adapter's scale factor and pixels per unit on a root
// canvas, for screens of other shapes than the design.
using NUnit.Framework;
using NorvaEngine.UI;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class ScaleAdapterTests
    {
        readonly Made made = new Made();

        [TearDown]
        public void DestroyMade()
        {
            made.DestroyAll();
            EngineUIHost.SetScreen(EngineUIHost.kScreenWidth, EngineUIHost.kScreenHeight);
        }

        CanvasScaleAdapter MakeAdapter(out Canvas canvas)
        {
            GameObject go = made.Keep(new GameObject("Canvas"));
            go.AddComponent<RectTransform>();
            canvas = go.AddComponent<Canvas>();
            // A new canvas starts in world space.
            canvas.renderMode = RenderMode.ScreenSpaceOverlay;
            return go.AddComponent<CanvasScaleAdapter>();
        }

        [TestCase(1600f, 1200f, ScreenMatchRule.BlendWidthHeight, 0f, 2f)]
        [TestCase(1600f, 1200f, ScreenMatchRule.BlendWidthHeight, 0.7f, 2f)]
        [TestCase(1600f, 600f, ScreenMatchRule.BlendWidthHeight, 0f, 2f)]
        [TestCase(1600f, 600f, ScreenMatchRule.BlendWidthHeight, 1f, 1f)]
        [TestCase(1600f, 600f, ScreenMatchRule.BlendWidthHeight, 0.5f, 1.41421354f)]
        [TestCase(1600f, 600f, ScreenMatchRule.BlendWidthHeight, 3f, 1f)]
        [TestCase(1600f, 600f, ScreenMatchRule.UseSmallerRatio, 0f, 1f)]
        [TestCase(1600f, 600f, ScreenMatchRule.UseLargerRatio, 0f, 2f)]
        public void ScreenRelativeScaling(float width, float height, ScreenMatchRule rule, float blend, float expected)
        {
            Canvas canvas;
            CanvasScaleAdapter adapter = MakeAdapter(out canvas);
            EngineUIHost.SetScreen(width, height);
            adapter.scaleMode = CanvasScaleMode.ScreenSizeRelative;
            adapter.matchRule = rule;
            adapter.widthHeightBlend = blend;
            EngineUIHost.Step();
            Assert.AreEqual(expected, canvas.scaleFactor, 1e-5f);
            Assert.AreEqual(100f, canvas.referencePixelsPerUnit);
        }

        // The world's screen reports no dots per inch, so the fallback stands for the screen's.
        [TestCase(PhysicalLengthUnit.Points, 326f, 326f / 72f, 75f)]
        [TestCase(PhysicalLengthUnit.Inches, 96f, 96f, 100f / 96f)]
        [TestCase(PhysicalLengthUnit.Centimeters, 96f, 96f / 2.54f, 100f * 2.54f / 96f)]
        public void PhysicalScaling(PhysicalLengthUnit unit, float dpi, float scale, float pixelsPerUnit)
        {
            Assert.AreEqual(0f, Screen.dpi);
            Canvas canvas;
            CanvasScaleAdapter adapter = MakeAdapter(out canvas);
            adapter.scaleMode = CanvasScaleMode.FixedPhysicalSize;
            adapter.lengthUnit = unit;
            adapter.fallbackDpi = dpi;
            EngineUIHost.Step();
            Assert.AreEqual(scale, canvas.scaleFactor, 1e-4f);
            Assert.AreEqual(pixelsPerUnit, canvas.referencePixelsPerUnit, 1e-4f);
        }

        [Test]
        public void FixedAndWorldScalingAndTheResetOnDisable()
        {
            Canvas canvas;
            CanvasScaleAdapter adapter = MakeAdapter(out canvas);
            adapter.fixedScale = 3f;
            adapter.spritePixelsPerUnit = 50f;
            EngineUIHost.Step();
            Assert.AreEqual(3f, canvas.scaleFactor);
            Assert.AreEqual(50f, canvas.referencePixelsPerUnit);
            canvas.renderMode = RenderMode.WorldSpace;
            adapter.worldPixelsPerUnit = 4f;
            EngineUIHost.Step();
            Assert.AreEqual(4f, canvas.scaleFactor);
            adapter.enabled = false;
            Assert.AreEqual(1f, canvas.scaleFactor);
            Assert.AreEqual(100f, canvas.referencePixelsPerUnit);
        }

        [Test]
        public void ANestedCanvasIsLeftAlone()
        {
            Canvas root;
            MakeAdapter(out root);
            GameObject nested = made.Keep(new GameObject("Nested"));
            nested.AddComponent<RectTransform>().SetParent(root.transform, false);
            Canvas canvas = nested.AddComponent<Canvas>();
            CanvasScaleAdapter adapter = nested.AddComponent<CanvasScaleAdapter>();
            adapter.fixedScale = 3f;
            EngineUIHost.Step();
            Assert.IsFalse(canvas.isRootCanvas);
            Assert.AreNotEqual(3f, canvas.scaleFactor);
        }
    }
}
