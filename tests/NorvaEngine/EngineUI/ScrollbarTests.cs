// The scrollbar on a 200 x 20 track at (100, 100) of the overlay canvas, its
// handle a child of the track: stepped values, handle anchors, drags, the
// paging of a held press and moves, with pointer events sent through the
// dispatch in screen pixels.
using System.Collections.Generic;
using NUnit.Framework;
using NorvaEngine.EventSystems;
using NorvaEngine.UI;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class ScrollbarTests
    {
        readonly Made made = new Made();
        readonly List<float> notified = new List<float>();
        EventSystem events;

        [SetUp]
        public void Begin()
        {
            notified.Clear();
            EngineUIHost.Step();
            events = ScreenCanvas.MakeCurrentEvents(made);
        }

        [TearDown]
        public void End() { ScreenCanvas.End(made); }

        static RectTransform Rect(GameObject go, Transform parent)
        {
            RectTransform rect = go.AddComponent<RectTransform>();
            rect.SetParent(parent, false);
            return rect;
        }

        Scrollbar Bar(ScrollbarDirection direction)
        {
            RectTransform canvas = ScreenCanvas.Make(made);
            GameObject track = made.Keep(new GameObject("Track"));
            RectTransform trackRect = Rect(track, canvas);
            trackRect.anchorMin = trackRect.anchorMax = trackRect.pivot = Vector2.zero;
            trackRect.anchoredPosition = new Vector2(100f, 100f);
            trackRect.sizeDelta = direction == ScrollbarDirection.LeftToRight || direction == ScrollbarDirection.RightToLeft
                ? new Vector2(200f, 20f) : new Vector2(20f, 200f);
            track.AddComponent<CanvasRenderer>();
            track.AddComponent<Image>();
            GameObject handle = made.Keep(new GameObject("Handle"));
            RectTransform handleRect = Rect(handle, trackRect);
            handleRect.sizeDelta = Vector2.zero;
            Scrollbar bar = track.AddComponent<Scrollbar>();
            bar.direction = direction;
            bar.handleRect = handleRect;
            bar.valueChanged.AddListener(v => notified.Add(v));
            return bar;
        }

        PointerEventData Pointer(float x, float y) { return ScreenCanvas.Pointer(events, x, y); }

        // From a stored 1: a set notifies unless the value stored before was
        // exactly the new stepped value.
        [TestCase(new[] { 0.3f }, new[] { 0.25f })]
        [TestCase(new[] { 0.3f, 0.31f }, new[] { 0.25f, 0.25f })]
        [TestCase(new[] { 0.3f, 0.25f, 0.26f }, new[] { 0.25f, 0.25f })]
        public void FiveStepsReadAsQuarters(float[] sets, float[] notifications)
        {
            Scrollbar bar = Bar(ScrollbarDirection.LeftToRight);
            bar.numberOfSteps = 5;
            foreach (float v in sets)
                bar.value = v;
            Assert.AreEqual(0.25f, bar.value);
            Assert.AreEqual(0.25f, bar.stepSize);
            Assert.AreEqual(notifications, notified.ToArray());
        }

        [TestCase(0, 0.1f)]
        [TestCase(1, 0.1f)]
        [TestCase(11, 0.1f)]
        [TestCase(3, 0.5f)]
        public void TheStepSize(int steps, float expected)
        {
            Scrollbar bar = Bar(ScrollbarDirection.LeftToRight);
            bar.numberOfSteps = steps;
            Assert.AreEqual(expected, bar.stepSize, 1e-6f);
        }

        [TestCase(ScrollbarDirection.LeftToRight, 0.5f, 0, 0.4f, 0.6f)]
        [TestCase(ScrollbarDirection.RightToLeft, 0f, 0, 0.8f, 1f)]
        [TestCase(ScrollbarDirection.BottomToTop, 0f, 1, 0f, 0.2f)]
        [TestCase(ScrollbarDirection.TopToBottom, 1f, 1, 0f, 0.2f)]
        public void TheHandleSitsAtTheValue(ScrollbarDirection direction, float value, int axis, float min, float max)
        {
            Scrollbar bar = Bar(direction);
            bar.value = value;
            Assert.AreEqual(min, bar.handleRect.anchorMin[axis], 1e-6f);
            Assert.AreEqual(max, bar.handleRect.anchorMax[axis], 1e-6f);
            Assert.AreEqual(0f, bar.handleRect.anchorMin[1 - axis]);
            Assert.AreEqual(1f, bar.handleRect.anchorMax[1 - axis]);
        }

        [Test]
        public void ADragFromTheTrackPutsTheHandleCentreUnderThePointer()
        {
            Scrollbar bar = Bar(ScrollbarDirection.LeftToRight);
            PointerEventData pointer = Pointer(200f, 110f);
            EventDispatch.Execute(bar.gameObject, pointer, EventDispatch.beginDragHandler);
            EventDispatch.Execute(bar.gameObject, pointer, EventDispatch.dragHandler);
            // Track x 100 of 200 minus half the 40-wide handle, over the 160 it can travel.
            Assert.AreEqual(0.5f, bar.value, 1e-6f);
            bar.size = 1f;
            pointer.position = new Vector2(120f, 110f);
            EventDispatch.Execute(bar.gameObject, pointer, EventDispatch.dragHandler);
            Assert.AreEqual(0.5f, bar.value, 1e-6f, "a full-size handle has nowhere to go");
        }

        [Test]
        public void AHeldPressLeftOfTheHandlePagesUntilItCoversThePointer()
        {
            Scrollbar bar = Bar(ScrollbarDirection.LeftToRight);
            notified.Clear();
            PointerEventData pointer = Pointer(110f, 110f);
            EventDispatch.Execute(bar.gameObject, pointer, EventDispatch.pointerDownHandler);
            for (int i = 0; i < 8; i++)
                EngineUIHost.Step();
            Assert.AreEqual(0f, bar.value, 1e-6f);
            Assert.AreEqual(5, notified.Count, "pages of 0.2 from 1 down to 0: " + string.Join(",", notified.ConvertAll(v => v.ToString()).ToArray()));
            EventDispatch.Execute(bar.gameObject, pointer, EventDispatch.pointerUpHandler);
            bar.value = 1f;
            EngineUIHost.Step();
            Assert.AreEqual(1f, bar.value, "released: no more paging");
        }

        [TestCase(ScrollbarDirection.LeftToRight, NavigationDirection.Right, 0.6f)]
        [TestCase(ScrollbarDirection.RightToLeft, NavigationDirection.Right, 0.4f)]
        [TestCase(ScrollbarDirection.BottomToTop, NavigationDirection.Down, 0.4f)]
        [TestCase(ScrollbarDirection.TopToBottom, NavigationDirection.Down, 0.6f)]
        [TestCase(ScrollbarDirection.LeftToRight, NavigationDirection.Up, 0.5f)]
        [TestCase(ScrollbarDirection.BottomToTop, NavigationDirection.Left, 0.5f)]
        public void MovesAlongTheAxisStepTheValue(ScrollbarDirection direction, NavigationDirection move, float expected)
        {
            Scrollbar bar = Bar(direction);
            bar.value = 0.5f;
            MoveEventData data = new MoveEventData(events);
            data.direction = move;
            EventDispatch.Execute(bar.gameObject, data, EventDispatch.moveHandler);
            Assert.AreEqual(expected, bar.value, 1e-6f);
        }

        // From left to right on the 200 x 20 track with its pivot at the lower
        // left: a new axis swaps the track's size and pivot, a new sense
        // mirrors the pivot on the new axis, and without layouts only the
        // direction changes.
        [TestCase(ScrollbarDirection.BottomToTop, true, 20f, 200f, 0f, 0f)]
        [TestCase(ScrollbarDirection.RightToLeft, true, 200f, 20f, 1f, 0f)]
        [TestCase(ScrollbarDirection.TopToBottom, true, 20f, 200f, 0f, 1f)]
        [TestCase(ScrollbarDirection.TopToBottom, false, 200f, 20f, 0f, 0f)]
        public void SetDirectionCanTakeTheLayoutAlong(ScrollbarDirection direction, bool layouts, float width, float height, float pivotX,
                                                      float pivotY)
        {
            Scrollbar bar = Bar(ScrollbarDirection.LeftToRight);
            RectTransform track = (RectTransform)bar.transform;
            bar.SetDirection(direction, layouts);
            Assert.AreEqual(direction, bar.direction);
            Assert.AreEqual(new Vector2(width, height), track.sizeDelta);
            Assert.AreEqual(new Vector2(pivotX, pivotY), track.pivot);
        }
    }
}
