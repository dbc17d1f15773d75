// The managed canvas, canvas group, canvas renderer and vertex record: the
// will-render event, the raycast gate, the vertex-count guard and the defaults.
using System.Collections.Generic;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class CanvasApiTests
    {
        readonly Made made = new Made();
        static List<string> s_Calls = new List<string>();

        [TearDown]
        public void DestroyMade() { made.DestroyAll(); }

        static void First() { s_Calls.Add("first"); }
        static void Second() { s_Calls.Add("second"); }

        CanvasRenderer NewRenderer()
        {
            GameObject canvas = made.Keep(new GameObject("Canvas"));
            canvas.AddComponent<RectTransform>();
            canvas.AddComponent<Canvas>();
            GameObject image = made.Keep(new GameObject("Image"));
            image.AddComponent<RectTransform>().SetParent(canvas.transform, false);
            return image.AddComponent<CanvasRenderer>();
        }

        static List<UIVertex> Vertices(int count)
        {
            List<UIVertex> list = new List<UIVertex>(count);
            for (int i = 0; i < count; i++)
                list.Add(UIVertex.simpleVert);
            return list;
        }

        [Test]
        public void ForceUpdateCanvasesRunsTheSubscribersInOrder()
        {
            s_Calls.Clear();
            Canvas.ForceUpdateCanvases();
            CollectionAssert.IsEmpty(s_Calls);
            Canvas.willRenderCanvases += First;
            Canvas.willRenderCanvases += Second;
            try
            {
                Canvas.ForceUpdateCanvases();
            }
            finally
            {
                Canvas.willRenderCanvases -= First;
                Canvas.willRenderCanvases -= Second;
            }
            CollectionAssert.AreEqual(new[] { "first", "second" }, s_Calls);
        }

        [Test]
        public void TheEngineCallsTheWillRenderEventByName()
        {
            s_Calls.Clear();
            Canvas.willRenderCanvases += First;
            try
            {
                CanvasHost.SendWillRenderCanvases();
            }
            finally
            {
                Canvas.willRenderCanvases -= First;
            }
            CollectionAssert.AreEqual(new[] { "first" }, s_Calls);
        }

        [Test]
        public void TheEngineCallsTheReapplyEventByName()
        {
            RectTransform rect = made.Keep(new GameObject("Rect")).AddComponent<RectTransform>();
            List<RectTransform> driven = new List<RectTransform>();
            RectTransform.ReapplyDrivenProperties handler = r => driven.Add(r);
            RectTransform.reapplyDrivenProperties += handler;
            try
            {
                CanvasHost.AwakeFromLoad(rect);
            }
            finally
            {
                RectTransform.reapplyDrivenProperties -= handler;
            }
            CollectionAssert.AreEqual(new[] { rect }, driven);
        }

        [Test]
        public void AGroupThatBlocksNoRaycastsRejectsEveryPoint()
        {
            CanvasGroup group = made.Keep(new GameObject("Group")).AddComponent<CanvasGroup>();
            Assert.IsTrue(group.IsRaycastLocationValid(Vector2.zero, null));
            group.blocksRaycasts = false;
            foreach (Vector2 p in new[] { Vector2.zero, new Vector2(-1e6f, 3f), new Vector2(640f, 960f) })
                Assert.IsFalse(group.IsRaycastLocationValid(p, null));
            Assert.AreEqual(1f, group.alpha);
            Assert.IsTrue(group.interactable);
            Assert.IsFalse(group.ignoreParentGroups);
        }

        [Test]
        public void VertexListsOverTheLimitAreEmptiedWithOneWarning()
        {
            CanvasRenderer renderer = NewRenderer();
            List<UIVertex> tooMany = Vertices(65536);
            List<string> log = ScriptLog.During(() => renderer.SetVertices(tooMany));
            Assert.AreEqual(1, log.Count);
            Assert.AreEqual(0, tooMany.Count);
            Assert.AreEqual(0, CanvasHost.VertexCount(renderer));
            List<UIVertex> most = Vertices(65535);
            CollectionAssert.IsEmpty(ScriptLog.During(() => renderer.SetVertices(most)));
            Assert.AreEqual(65535, most.Count);
            Assert.AreEqual(65535, CanvasHost.VertexCount(renderer));
            UIVertex[] array = Vertices(8).ToArray();
            array[3].uv0 = new Vector2(0.5f, 0.5f);
            Assert.AreEqual(1, ScriptLog.During(() => renderer.SetVertices(array, 70000)).Count);
            Assert.AreEqual(new Vector2(0.5f, 0.5f), array[3].uv0);
            Assert.AreEqual(0, CanvasHost.VertexCount(renderer));
            // A negative size sets none; a size past the array takes the array.
            renderer.SetVertices(array, 6);
            Assert.AreEqual(6, CanvasHost.VertexCount(renderer));
            renderer.SetVertices(array, -4);
            Assert.AreEqual(0, CanvasHost.VertexCount(renderer));
            renderer.SetVertices(array, 100);
            Assert.AreEqual(8, CanvasHost.VertexCount(renderer));
        }

        [Test]
        public void DepthsAreUnsetBeforeBatchingAndColoursReadBack()
        {
            CanvasRenderer renderer = NewRenderer();
            Assert.AreEqual(-1, renderer.relativeDepth);
            Assert.AreEqual(-1, renderer.absoluteDepth);
            renderer.SetColor(new Color(0.25f, 0.5f, 0.75f, 1f));
            renderer.SetAlpha(0.5f);
            Assert.AreEqual(new Color(0.25f, 0.5f, 0.75f, 0.5f), renderer.GetColor());
            Assert.AreEqual(0.5f, renderer.GetAlpha());
            renderer.Clear();
            Assert.AreEqual(Color.white, renderer.GetColor());
            Assert.IsNull(renderer.GetMaterial());
        }

        [Test]
        public void SortingOrderKeepsItsLowSixteenBits()
        {
            Canvas canvas = made.Keep(new GameObject("Canvas")).AddComponent<Canvas>();
            canvas.sortingOrder = 70000;
            Assert.AreEqual(4464, canvas.sortingOrder);
            canvas.scaleFactor = 0f;
            Assert.AreEqual(1e-4f, canvas.scaleFactor);
            Assert.IsTrue(canvas.isRootCanvas);
            Assert.AreEqual(RenderMode.WorldSpace, canvas.renderMode);
            Assert.AreEqual("Default", canvas.sortingLayerName);
        }

        [Test]
        public void TheDefaultMaterialsAreKept()
        {
            Material image = Canvas.GetDefaultCanvasMaterial();
            Assert.AreSame(image, Canvas.GetDefaultCanvasMaterial());
            Assert.AreEqual("Default UI Material", image.name);
            Assert.AreEqual("Default Text Material", Canvas.GetDefaultCanvasTextMaterial().name);
        }

        [Test]
        public unsafe void TheVertexRecordKeepsItsLayoutAndDefaults()
        {
            Assert.AreEqual(60, sizeof(UIVertex));
            UIVertex v = UIVertex.simpleVert;
            Assert.AreEqual(new Vector3(0f, 0f, -1f), v.normal);
            Assert.AreEqual(new Color32(255, 255, 255, 255), v.color);
            Assert.AreEqual(new Vector4(1f, 0f, 0f, -1f), v.tangent);
            UIVertex* p = &v;
            Assert.AreEqual(24, (byte*)&p->color - (byte*)p);
            Assert.AreEqual(44, (byte*)&p->tangent - (byte*)p);
        }
    }
}
