// The slider on a 200 x 20 rect at (100, 100) of the overlay canvas, with a
// fill and a 20-wide handle in stretched areas: whole numbers, placement,
// presses and drags in screen pixels sent through the dispatch.
using System.Collections.Generic;
using NUnit.Framework;
using NorvaEngine.EventSystems;
using NorvaEngine.UI;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class SliderTests
    {
        readonly Made made = new Made();
        readonly List<float> notified = new List<float>();
        EventSystem events;

        [SetUp]
        public void Begin()
        {
            notified.Clear();
            events = ScreenCanvas.MakeCurrentEvents(made);
        }

        [TearDown]
        public void End() { ScreenCanvas.End(made); }

        RectTransform Rect(string name, Transform parent)
        {
            GameObject go = made.Keep(new GameObject(name));
            RectTransform rect = go.AddComponent<RectTransform>();
            rect.SetParent(parent, false);
            rect.anchorMin = Vector2.zero;
            rect.anchorMax = Vector2.one;
            rect.sizeDelta = Vector2.zero;
            return rect;
        }

        Slider MakeSlider(SliderDirection direction, bool filledImage)
        {
            RectTransform canvas = ScreenCanvas.Make(made);
            RectTransform root = Rect("Slider", canvas);
            root.anchorMin = root.anchorMax = root.pivot = Vector2.zero;
            root.anchoredPosition = new Vector2(100f, 100f);
            root.sizeDelta = new Vector2(200f, 20f);
            RectTransform fill = Rect("Fill", Rect("FillArea", root));
            if (filledImage)
            {
                fill.gameObject.AddComponent<CanvasRenderer>();
                fill.gameObject.AddComponent<Image>().type = ImageType.Filled;
            }
            RectTransform handle = Rect("Handle", Rect("HandleArea", root));
            handle.sizeDelta = new Vector2(20f, 0f);
            Slider slider = root.gameObject.AddComponent<Slider>();
            slider.direction = direction;
            slider.fillRect = fill;
            slider.handleRect = handle;
            slider.valueChanged.AddListener(v => notified.Add(v));
            return slider;
        }

        PointerEventData Pointer(float x) { return ScreenCanvas.Pointer(events, x, 110f); }

        [TestCase(3.5f, 4f)]
        [TestCase(2.5f, 2f)]
        [TestCase(-3f, 0f)]
        [TestCase(12f, 10f)]
        public void WholeNumbersRoundHalvesToEven(float set, float stored)
        {
            Slider slider = MakeSlider(SliderDirection.LeftToRight, false);
            slider.maxValue = 10f;
            slider.wholeNumbers = true;
            notified.Clear();
            slider.value = set;
            Assert.AreEqual(stored, slider.value);
            Assert.AreEqual(new[] { stored }, notified.ToArray());
            Assert.AreEqual(1f, slider.stepSize);
        }

        [TestCase(SliderDirection.LeftToRight, 0f)]
        [TestCase(SliderDirection.RightToLeft, 1f)]
        public void AnEmptyRangeReadsZero(SliderDirection direction, float handleAnchor)
        {
            Slider slider = MakeSlider(direction, false);
            slider.minValue = 1f;
            Assert.AreEqual(0f, slider.normalizedValue);
            Assert.AreEqual(handleAnchor, slider.handleRect.anchorMin.x);
            Assert.AreEqual(handleAnchor, slider.handleRect.anchorMax.x);
        }

        [TestCase(SliderDirection.LeftToRight, false, 0f, 0.25f, 0.25f)]
        [TestCase(SliderDirection.RightToLeft, false, 0.75f, 1f, 0.25f)]
        [TestCase(SliderDirection.LeftToRight, true, 0f, 1f, 0.25f)]
        public void TheFillShowsTheValue(SliderDirection direction, bool filledImage, float min, float max, float amount)
        {
            Slider slider = MakeSlider(direction, filledImage);
            slider.value = 0.25f;
            Assert.AreEqual(min, slider.fillRect.anchorMin.x);
            Assert.AreEqual(max, slider.fillRect.anchorMax.x);
            Assert.AreEqual(new Vector2(0f, 1f), new Vector2(slider.fillRect.anchorMin.y, slider.fillRect.anchorMax.y));
            if (filledImage)
                Assert.AreEqual(amount, slider.fillRect.GetComponent<Image>().fillAmount);
        }

        [Test]
        public void APressOffTheHandleJumpsAndOneOnItDragsByTheGrabPoint()
        {
            Slider slider = MakeSlider(SliderDirection.LeftToRight, false);
            slider.value = 0.5f;
            EventDispatch.Execute(slider.gameObject, Pointer(130f), EventDispatch.pointerDownHandler);
            Assert.AreEqual(0.15f, slider.value, 1e-6f);

            slider.value = 0.5f;
            // The handle spans screen x 190..210; grabbed 5 right of its pivot.
            PointerEventData pointer = Pointer(205f);
            EventDispatch.Execute(slider.gameObject, pointer, EventDispatch.pointerDownHandler);
            Assert.AreEqual(0.5f, slider.value);
            pointer.position = new Vector2(255f, 110f);
            EventDispatch.Execute(slider.gameObject, pointer, EventDispatch.dragHandler);
            Assert.AreEqual(0.75f, slider.value, 1e-6f);
        }

        [Test]
        public void RaisingTheMinimumReclampsAndNotifies()
        {
            Slider slider = MakeSlider(SliderDirection.LeftToRight, false);
            slider.maxValue = 10f;
            slider.value = 2f;
            notified.Clear();
            slider.minValue = 5f;
            Assert.AreEqual(5f, slider.value);
            Assert.AreEqual(new[] { 5f }, notified.ToArray());
        }

        // Steps of a tenth of the range along the slider's axis; a move
        // across it goes to plain navigation, which finds nothing here.
        [TestCase(SliderDirection.LeftToRight, NavigationDirection.Right, 0.6f)]
        [TestCase(SliderDirection.LeftToRight, NavigationDirection.Left, 0.4f)]
        [TestCase(SliderDirection.RightToLeft, NavigationDirection.Right, 0.4f)]
        [TestCase(SliderDirection.BottomToTop, NavigationDirection.Up, 0.6f)]
        [TestCase(SliderDirection.TopToBottom, NavigationDirection.Up, 0.4f)]
        [TestCase(SliderDirection.LeftToRight, NavigationDirection.Up, 0.5f)]
        public void MovesAlongTheAxisStepTheValue(SliderDirection direction, NavigationDirection move, float expected)
        {
            Slider slider = MakeSlider(direction, false);
            slider.value = 0.5f;
            MoveEventData data = new MoveEventData(events);
            data.direction = move;
            EventDispatch.Execute(slider.gameObject, data, EventDispatch.moveHandler);
            Assert.AreEqual(expected, slider.value, 1e-6f);
        }
    }
}
