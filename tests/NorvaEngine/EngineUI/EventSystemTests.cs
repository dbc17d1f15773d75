// The event system's result order, selection, and the input modules' shared
// rules: move direction and drag threshold.
using System.Collections.Generic;
using NUnit.Framework;
using NorvaEngine.EventSystems;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class EventSystemTests
    {
        readonly Made made = new Made();

        [SetUp]
        public void Begin() { EventLog.Lines.Clear(); }

        [TearDown]
        public void DestroyMade() { made.DestroyAll(); }

        ColliderRaycaster CameraRaycaster(string name, float depth)
        {
            GameObject go = made.Keep(new GameObject(name));
            go.AddComponent<Camera>().depth = depth;
            return go.AddComponent<ColliderRaycaster>();
        }

        static RaycastResult Result(RaycasterBase module, int layer, int order, int depth, float distance, float index)
        {
            RaycastResult r = new RaycastResult();
            r.module = module;
            r.sortingLayer = layer;
            r.sortingOrder = order;
            r.depth = depth;
            r.distance = distance;
            r.index = index;
            return r;
        }

        [Test]
        public void TheDeeperCameraComesFirstWhateverTheLayers()
        {
            ColliderRaycaster front = CameraRaycaster("Front", 1f);
            ColliderRaycaster back = CameraRaycaster("Back", 0f);
            List<RaycastResult> results = new List<RaycastResult> {
                Result(back, 9, 9, 9, 0f, 0f), Result(front, 0, 0, 0, 5f, 1f), Result(back, 5, 0, 0, 0f, 2f), Result(front, 1, 0, 0, 1f, 3f) };
            results.Sort(EventSystem.RaycastComparer);
            CollectionAssert.AreEqual(new[] { 3f, 1f, 0f, 2f }, results.ConvertAll(r => r.index));
        }

        // One raycaster: sorting layer, then order, then depth (greater first),
        // then distance (nearer first), then index.
        [TestCase(1, 0, 0, 0f, 0f, 0, 0, 0, 0f, 1f, -1)]
        [TestCase(0, 2, 0, 0f, 0f, 0, 3, 0, 0f, 1f, 1)]
        [TestCase(0, 0, 5, 9f, 0f, 0, 0, 4, 1f, 1f, -1)]
        [TestCase(0, 0, 0, 1f, 5f, 0, 0, 0, 2f, 1f, -1)]
        [TestCase(0, 0, 0, 1f, 5f, 0, 0, 0, 1f, 1f, 1)]
        public void OneRaycastersResultsOrder(int l1, int o1, int d1, float dist1, float i1, int l2, int o2, int d2, float dist2, float i2, int expected)
        {
            ColliderRaycaster only = CameraRaycaster("Only", 0f);
            int order = EventSystem.RaycastComparer(Result(only, l1, o1, d1, dist1, i1), Result(only, l2, o2, d2, dist2, i2));
            Assert.AreEqual(expected, System.Math.Sign(order));
        }

        [TestCase(0.5f, 0.5f, NavigationDirection.Up)]
        [TestCase(0.3f, 0.4f, NavigationDirection.None)]
        [TestCase(-1f, 0f, NavigationDirection.Left)]
        [TestCase(0f, -1f, NavigationDirection.Down)]
        [TestCase(0.9f, 0.2f, NavigationDirection.Right)]
        public void MoveDirection(float x, float y, NavigationDirection expected)
        {
            Assert.AreEqual(expected, InputModuleBase.DirectionOfMove(x, y));
        }

        [TestCase(3f, 4f, true, true)]
        [TestCase(3f, 3f, true, false)]
        [TestCase(0f, 0f, false, true)]
        public void DragThreshold(float dx, float dy, bool apply, bool expected)
        {
            Assert.AreEqual(expected, PointerInputModuleBase.PastDragThreshold(Vector2.zero, new Vector2(dx, dy), 5f, apply));
        }

        [Test]
        public void SelectionSendsDeselectThenSelectOnlyOnChange()
        {
            GameObject host = made.Keep(new GameObject("Events"));
            EventSystem system = host.AddComponent<EventSystem>();
            GameObject a = made.Keep(new GameObject("A"));
            a.AddComponent<LoggingHandler>();
            GameObject b = made.Keep(new GameObject("B"));
            b.AddComponent<LoggingHandler>();
            system.SetSelection(a);
            system.SetSelection(a);
            system.SetSelection(b);
            Assert.AreEqual("A:select,A:deselect,B:select", EventLog.Text());
            Assert.AreEqual(a, system.previousSelection);
            system.SetSelection(null);
            Assert.IsNull(system.selection);
            Assert.AreEqual(b, system.previousSelection);
            Assert.AreEqual("A:select,A:deselect,B:select,B:deselect", EventLog.Text());
        }

        [Test]
        public void TheFirstEnabledSystemIsCurrentAndASecondLeavesIt()
        {
            EventSystem first = made.Keep(new GameObject("First")).AddComponent<EventSystem>();
            EventSystem second = made.Keep(new GameObject("Second")).AddComponent<EventSystem>();
            Assert.AreSame(first, EventSystem.current);
            first.enabled = false;
            Assert.IsNull(EventSystem.current);
            second.enabled = false;
            second.enabled = true;
            Assert.AreSame(second, EventSystem.current);
        }
    }
}
