// Graphics' dirty marks and fades, and masking: stencil ids by mask depth,
// shared stencil copies and their release.
using System.Collections.Generic;
using NUnit.Framework;
using NorvaEngine.UI;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class GraphicMaskTests
    {
        readonly Made made = new Made();

        [TearDown]
        public void DestroyMade()
        {
            made.DestroyAll();
            Canvas.ForceUpdateCanvases();
        }

        Canvas OverlayCanvas()
        {
            GameObject go = made.Keep(new GameObject("Canvas"));
            go.AddComponent<RectTransform>();
            return go.AddComponent<Canvas>();
        }

        GameObject Node(string name, Transform parent)
        {
            GameObject go = made.Keep(new GameObject(name));
            go.AddComponent<RectTransform>().SetParent(parent, false);
            go.AddComponent<CanvasRenderer>();
            return go;
        }

        [Test]
        public void AnUnchangedColourQueuesNothing()
        {
            Image image = Node("Image", OverlayCanvas().transform).AddComponent<Image>();
            int marks = 0;
            image.AddVerticesDirtyCallback(() => marks++);
            image.color = Color.white;
            Assert.AreEqual(0, marks);
            image.color = new Color(1f, 1f, 1f, 0.5f);
            Assert.AreEqual(1, marks);
            Canvas.ForceUpdateCanvases();
            Assert.AreEqual(4, EngineUIHost.VertexCount(image.targetRenderer));
        }

        [TestCase(ColorFadeMode.Alpha, 1f, 0f, 0f, 0.5f)]
        [TestCase(ColorFadeMode.RGB, 0.5f, 0.5f, 0f, 1f)]
        [TestCase(ColorFadeMode.All, 0.5f, 0.5f, 0f, 0.5f)]
        public void FadesAtOneHalf(ColorFadeMode mode, float r, float g, float b, float a)
        {
            Color seen = Color.clear;
            ColorFade fade = new ColorFade();
            fade.startColor = new Color(1f, 0f, 0f, 1f);
            fade.targetColor = new Color(0f, 1f, 0f, 0f);
            fade.fadeMode = mode;
            fade.AddCallback(c => seen = c);
            fade.ApplyAt(0.5f);
            Assert.AreEqual(new Color(r, g, b, a), seen);
        }

        [Test]
        public void AFadeRunsInUnscaledFramesAndOnAnInactiveHostAppliesAtOnce()
        {
            Image image = Node("Image", OverlayCanvas().transform).AddComponent<Image>();
            image.FadeColor(Color.red, 2f, true, true);
            EngineUIHost.Step();
            float green = image.targetRenderer.GetColor().g;
            Assert.That(green > 0f && green < 1f, "part way after one frame: " + green);
            for (int i = 0; i < 17; i++)
                EngineUIHost.Step();
            Assert.AreEqual(Color.red, image.targetRenderer.GetColor());

            image.gameObject.SetActive(false);
            image.FadeColor(Color.blue, 5f, true, true);
            Assert.AreEqual(Color.blue, image.targetRenderer.GetColor());
        }

        // A material of the stencil and colour-mask properties the canvas shaders declare.
        const string kStencilShader = "Shader \"Test/Stencil\" { Properties { _MainTex (\"Texture\", 2D) = \"white\" {} "
            + "_StencilComp (\"Stencil Comparison\", Float) = 8 _Stencil (\"Stencil ID\", Float) = 0 "
            + "_ColorMask (\"Color Mask\", Float) = 15 } SubShader { Pass { } } }";

        Material StencilMaterial()
        {
            if (m_Material == null)
                m_Material = made.Keep(new Material(kStencilShader));
            return m_Material;
        }

        Material m_Material;

        Image MaskChain(int masks, Transform root, out List<Mask> chain)
        {
            chain = new List<Mask>();
            Transform parent = root;
            for (int i = 0; i < masks; i++)
            {
                GameObject level = Node("Mask" + i, parent);
                level.AddComponent<Image>().material = StencilMaterial();
                chain.Add(level.AddComponent<Mask>());
                parent = level.transform;
            }
            Image leaf = Node("Leaf", parent).AddComponent<Image>();
            leaf.material = StencilMaterial();
            return leaf;
        }

        [TestCase(1, 1)]
        [TestCase(2, 3)]
        [TestCase(9, 255)]
        public void StencilIdsFollowTheEnabledMasksAbove(int masks, int expectedId)
        {
            List<Mask> chain;
            Image leaf = MaskChain(masks, OverlayCanvas().transform, out chain);
            Assert.IsTrue(StencilMaterial().HasProperty("_Stencil"), "shader " + StencilMaterial().shader);
            Material material = leaf.material;
            Assert.AreNotSame(StencilMaterial(), material);
            Assert.AreEqual(expectedId, material.GetInt("_Stencil"));
            Assert.AreEqual(3, material.GetInt("_StencilComp"));
        }

        [Test]
        public void ADisabledMaskStillIncludesButDoesNotCount()
        {
            List<Mask> chain;
            Image leaf = MaskChain(1, OverlayCanvas().transform, out chain);
            chain[0].enabled = false;
            Assert.AreSame(StencilMaterial(), leaf.material);
            Assert.AreEqual(0, leaf.stencilValue);
            leaf.clipByMasks = false;
            chain[0].enabled = true;
            Assert.AreSame(StencilMaterial(), leaf.material);
        }

        [Test]
        public void TwoGraphicsUnderOneMaskShareACopyDestroyedWhenBothAreOff()
        {
            List<Mask> chain;
            Image first = MaskChain(1, OverlayCanvas().transform, out chain);
            Image second = Node("Second", chain[0].transform).AddComponent<Image>();
            second.material = StencilMaterial();
            Material shared = first.material;
            Assert.AreSame(shared, second.material);
            Assert.AreEqual(3, shared.GetInt("_StencilComp"));
            first.enabled = false;
            Assert.IsTrue(shared != null);
            Assert.AreSame(shared, second.material);
            second.enabled = false;
            EngineUIHost.Step();
            Assert.IsTrue(shared == null, "the copy is destroyed once nobody holds it");
        }

        [Test]
        public void TheMaskHidesItsOwnColourWhenAsked()
        {
            List<Mask> chain;
            MaskChain(1, OverlayCanvas().transform, out chain);
            Mask mask = chain[0];
            Graphic graphic = mask.GetComponent<Graphic>();
            Assert.AreEqual(15, graphic.renderMaterial.GetInt("_ColorMask"));
            mask.drawMaskGraphic = false;
            Assert.AreEqual(0, graphic.renderMaterial.GetInt("_ColorMask"));
            Assert.IsTrue(graphic.targetRenderer.isMask);
        }
    }
}
