// The scroll view: a 200 x 400 view at (100, 100) of the overlay canvas with
// an 800-high content hanging from its top; drags in screen pixels through
// the dispatch, inertia and springs over stepped unscaled frames.
using NUnit.Framework;
using NorvaEngine.EventSystems;
using NorvaEngine.UI;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class ScrollViewTests
    {
        readonly Made made = new Made();
        EventSystem events;

        [SetUp]
        public void Begin()
        {
            EngineUIHost.Step();
            events = ScreenCanvas.MakeCurrentEvents(made);
        }

        [TearDown]
        public void End() { ScreenCanvas.End(made); }

        RectTransform Rect(string name, Transform parent, Vector2 anchor, Vector2 position, Vector2 size)
        {
            RectTransform rect = made.Keep(new GameObject(name)).AddComponent<RectTransform>();
            rect.SetParent(parent, false);
            rect.anchorMin = rect.anchorMax = rect.pivot = anchor;
            rect.sizeDelta = size;
            rect.anchoredPosition = position;
            return rect;
        }

        ScrollView View(ContentMovement movement)
        {
            RectTransform canvas = ScreenCanvas.Make(made);
            RectTransform view = Rect("View", canvas, Vector2.zero, new Vector2(100f, 100f), new Vector2(200f, 400f));
            RectTransform content = Rect("Content", view, new Vector2(0f, 1f), Vector2.zero, new Vector2(200f, 800f));
            ScrollView scroll = view.gameObject.AddComponent<ScrollView>();
            scroll.content = content;
            scroll.movementType = movement;
            EngineUIHost.Step();
            return scroll;
        }

        PointerEventData Pointer(float x, float y) { return ScreenCanvas.Pointer(events, x, y); }

        void Drag(ScrollView scroll, PointerEventData pointer, float dy)
        {
            EventDispatch.Execute(scroll.gameObject, pointer, EventDispatch.beginDragHandler);
            pointer.position += new Vector2(0f, dy);
            EventDispatch.Execute(scroll.gameObject, pointer, EventDispatch.dragHandler);
        }

        [Test]
        public void OneSecondOfInertiaLeavesTheDecelerationRate()
        {
            ScrollView scroll = View(ContentMovement.Unrestricted);
            scroll.velocity = new Vector2(0f, 1000f);
            for (int i = 0; i < 8; i++)
                EngineUIHost.Step();
            Assert.AreEqual(135f, scroll.velocity.y, 0.01f);
            scroll.velocity = new Vector2(0f, 1.05f);
            EngineUIHost.Step();
            Assert.AreEqual(0f, scroll.velocity.y, "below one unit a second it stops");
        }

        // Pulled 100 past the top of a 400 view: 400 x (1 - 1 / (100 x 0.55 / 400 + 1)).
        [TestCase(ContentMovement.Elastic, -48.35f)]
        [TestCase(ContentMovement.Clamped, 0f)]
        [TestCase(ContentMovement.Unrestricted, -100f)]
        public void APullPastTheEdge(ContentMovement movement, float expected)
        {
            ScrollView scroll = View(movement);
            Drag(scroll, Pointer(200f, 300f), -100f);
            Assert.AreEqual(expected, scroll.content.anchoredPosition.y, 0.01f);
        }

        [Test]
        public void AnElasticViewSpringsBackAfterTheRelease()
        {
            ScrollView scroll = View(ContentMovement.Elastic);
            PointerEventData pointer = Pointer(200f, 300f);
            Drag(scroll, pointer, -100f);
            EventDispatch.Execute(scroll.gameObject, pointer, EventDispatch.endDragHandler);
            for (int i = 0; i < 16; i++)
                EngineUIHost.Step();
            Assert.AreEqual(0f, scroll.content.anchoredPosition.y, 0.1f);
        }

        [Test]
        public void AFrameWithoutTimeKeepsTheDraggingVelocity()
        {
            ScrollView scroll = View(ContentMovement.Unrestricted);
            PointerEventData pointer = Pointer(200f, 300f);
            Drag(scroll, pointer, 50f);
            EngineUIHost.Step();
            Vector2 before = scroll.velocity;
            Assert.Greater(before.y, 0f);
            EngineUIHost.Step(0f);
            Assert.AreEqual(before, scroll.velocity);
        }

        [Test]
        public void TheNormalizedPositionMovesTheContentAndTheScrollbarFollows()
        {
            ScrollView scroll = View(ContentMovement.Elastic);
            RectTransform track = Rect("Track", scroll.transform.parent, Vector2.zero, new Vector2(320f, 100f), new Vector2(20f, 400f));
            RectTransform handle = Rect("Handle", track, Vector2.zero, Vector2.zero, Vector2.zero);
            Scrollbar bar = track.gameObject.AddComponent<Scrollbar>();
            bar.direction = ScrollbarDirection.BottomToTop;
            bar.handleRect = handle;
            scroll.verticalScrollbar = bar;
            Assert.AreEqual(1f, scroll.verticalNormalizedPosition);
            scroll.normalizedPosition = new Vector2(0.5f, 0.5f);
            Assert.AreEqual(200f, scroll.content.anchoredPosition.y, 0.01f);
            EngineUIHost.Step();
            Assert.AreEqual(0.5f, bar.size, 1e-5f);
            Assert.AreEqual(0.5f, bar.value, 1e-5f);
            bar.value = 0f;
            Assert.AreEqual(400f, scroll.content.anchoredPosition.y, 0.01f, "the content's bottom at the view's");
        }

        [Test]
        public void AVerticalViewTurnsASidewaysWheelDown()
        {
            ScrollView scroll = View(ContentMovement.Clamped);
            scroll.horizontal = false;
            PointerEventData wheel = Pointer(200f, 300f);
            wheel.scrollDelta = new Vector2(30f, -5f);
            EventDispatch.Execute(scroll.gameObject, wheel, EventDispatch.scrollHandler);
            Assert.AreEqual(new Vector2(0f, 30f), scroll.content.anchoredPosition);
        }
    }
}
