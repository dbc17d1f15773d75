// The raycasters: the collider raycaster without a camera and with colliders
// on its ray, the registry, and the canvas graphic raycaster's order and blockers.
using System.Collections.Generic;
using NUnit.Framework;
using NorvaEngine.EventSystems;
using NorvaEngine.UI;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class RaycasterTests
    {
        readonly Made made = new Made();

        [TearDown]
        public void DestroyMade() { made.DestroyAll(); }

        [Test]
        public void WithoutACameraTheDepthIsFFFFFFAndTheMaskIsAll()
        {
            ColliderRaycaster raycaster = made.Keep(new GameObject("Raycaster")).AddComponent<ColliderRaycaster>();
            Assert.IsNull(Camera.main);
            Assert.AreEqual(16777215, raycaster.depth);
            Assert.AreEqual(-1, raycaster.effectiveLayerMask);
            List<RaycastResult> results = new List<RaycastResult>();
            raycaster.Raycast(new PointerEventData(null), results);
            Assert.AreEqual(0, results.Count);
        }

        [Test]
        public void ARaycasterIsRegisteredOnceWhileEnabled()
        {
            ColliderRaycaster raycaster = made.Keep(new GameObject("Raycaster")).AddComponent<ColliderRaycaster>();
            RaycasterRegistry.AddActive(raycaster);
            Assert.AreEqual(1, RaycasterRegistry.ActiveRaycasters().FindAll(r => r == raycaster).Count);
            raycaster.enabled = false;
            Assert.IsFalse(RaycasterRegistry.ActiveRaycasters().Contains(raycaster));
        }

        Camera LookingDownZ(string name)
        {
            GameObject go = made.Keep(new GameObject(name));
            go.transform.position = new Vector3(0f, 0f, -10f);
            Camera camera = go.AddComponent<Camera>();
            camera.nearClipPlane = 0.3f;
            camera.farClipPlane = 100f;
            return camera;
        }

        void Box(string name, float z)
        {
            GameObject go = made.Keep(new GameObject(name));
            go.transform.position = new Vector3(0f, 0f, z);
            go.AddComponent<BoxCollider>();
        }

        [Test]
        public void ThreeCollidersComeNearestFirstAfterTheResultsBefore()
        {
            Camera camera = LookingDownZ("Eye");
            ColliderRaycaster raycaster = camera.gameObject.AddComponent<ColliderRaycaster>();
            Box("Far", 6f);
            Box("Near", 0f);
            Box("Middle", 3f);
            EngineUIHost.Step();
            PointerEventData data = new PointerEventData(null);
            data.position = camera.pixelRect.center;
            List<RaycastResult> results = new List<RaycastResult> { new RaycastResult(), new RaycastResult() };
            raycaster.Raycast(data, results);
            Assert.AreEqual(5, results.Count);
            CollectionAssert.AreEqual(new[] { "Near", "Middle", "Far" }, results.GetRange(2, 3).ConvertAll(r => r.gameObject.name));
            CollectionAssert.AreEqual(new[] { 2f, 3f, 4f }, results.GetRange(2, 3).ConvertAll(r => r.index));
            Assert.AreEqual(-0.5f, data.worldPosition.z, 1e-4f);
        }

        Canvas OverlayCanvas()
        {
            GameObject go = made.Keep(new GameObject("Canvas"));
            go.AddComponent<RectTransform>();
            Canvas canvas = go.AddComponent<Canvas>();
            canvas.renderMode = RenderMode.ScreenSpaceOverlay;
            return canvas;
        }

        Image Rectangle(Canvas canvas, string name, Vector2 size)
        {
            GameObject go = made.Keep(new GameObject(name));
            RectTransform rect = go.AddComponent<RectTransform>();
            rect.SetParent(canvas.transform, false);
            rect.sizeDelta = size;
            go.AddComponent<CanvasRenderer>();
            return go.AddComponent<Image>();
        }

        [Test]
        public void TheHigherGraphicComesFirstWithTheLowerIndex()
        {
            Canvas canvas = OverlayCanvas();
            Rectangle(canvas, "Under", new Vector2(200f, 200f));
            Rectangle(canvas, "Over", new Vector2(100f, 100f));
            CanvasGraphicRaycaster raycaster = canvas.gameObject.AddComponent<CanvasGraphicRaycaster>();
            EngineUIHost.Step();
            PointerEventData data = new PointerEventData(null);
            data.position = new Vector2(320f, 480f);
            List<RaycastResult> results = new List<RaycastResult>();
            raycaster.Raycast(data, results);
            CollectionAssert.AreEqual(new[] { "Over", "Under" }, results.ConvertAll(r => r.gameObject.name));
            CollectionAssert.AreEqual(new[] { 0f, 1f }, results.ConvertAll(r => r.index));
            Assert.Greater(results[0].depth, results[1].depth);
            Assert.AreEqual(0f, results[0].distance);
            data.position = new Vector2(320f + 75f, 480f);
            raycaster.Raycast(data, results = new List<RaycastResult>());
            CollectionAssert.AreEqual(new[] { "Under" }, results.ConvertAll(r => r.gameObject.name));
        }

        [TestCase(RaycastBlockers.Colliders3D, 0)]
        [TestCase(RaycastBlockers.Colliders2D, 1)]
        [TestCase(RaycastBlockers.None, 1)]
        public void AFrontColliderBlocksUnderColliders3DOnly(RaycastBlockers blockers, int expectedHits)
        {
            Camera camera = LookingDownZ("Eye");
            GameObject go = made.Keep(new GameObject("WorldCanvas"));
            RectTransform canvasRect = go.AddComponent<RectTransform>();
            canvasRect.sizeDelta = new Vector2(4f, 4f);
            canvasRect.position = new Vector3(0f, 0f, 5f);
            Canvas canvas = go.AddComponent<Canvas>();
            canvas.renderMode = RenderMode.WorldSpace;
            canvas.worldCamera = camera;
            Image image = Rectangle(canvas, "Panel", new Vector2(4f, 4f));
            Box("Blocker", 0f);
            CanvasGraphicRaycaster raycaster = go.AddComponent<CanvasGraphicRaycaster>();
            raycaster.blockers = blockers;
            EngineUIHost.Step();
            Assert.AreNotEqual(-1, image.depth);
            PointerEventData data = new PointerEventData(null);
            data.position = camera.pixelRect.center;
            List<RaycastResult> results = new List<RaycastResult>();
            raycaster.Raycast(data, results);
            Assert.AreEqual(expectedHits, results.Count);
            // Measured from the ray's start on the near plane (z -9.7) to the canvas at z 5.
            if (expectedHits == 1)
                Assert.AreEqual(14.7f, results[0].distance, 1e-3f);
        }
    }
}
