// The slider handler on the real GUI state: thumb drags, track clicks that jump
// or page by 90% of the visible size, paging repeated on repaints while held
// (250 ms, then every 30 ms, on the test clock), the 12-pixel hit band of thin
// thumbs, reversed ranges, and what it leaves alone.
using System;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class SliderHandlerTests
    {
        const int Id = 41;
        static readonly DateTime Start = new DateTime(2026, 1, 1, 12, 0, 0);

        Event m_Event;
        GUIStyle m_Track;
        GUIStyle m_Thumb;

        [SetUp]
        public void Prepare()
        {
            GUIHost.ResetState();
            GUIHost.Now = Start;
            GUIHost.UseTestClock(true);
            m_Event = new Event();
            Event.current = m_Event;
            m_Track = new GUIStyle();
            m_Thumb = new GUIStyle();
        }

        [TearDown]
        public void Restore()
        {
            GUIHost.UseTestClock(false);
            GUIHost.ResetState();
            Event.current = null;
        }

        // Handles one event at (x, y) with a fresh handler, as a control does each call.
        float Send(EventType type, float x, float y, Rect rect, float value, float visibleSize, float start, float end, bool horizontal)
        {
            m_Event.type = type;
            m_Event.mousePosition = new Vector2(x, y);
            return new SliderHandler(rect, value, visibleSize, start, end, m_Track, m_Thumb, horizontal, Id).Handle();
        }

        // A horizontal slider 0..100 whose 10-pixel thumb moves one pixel per unit.
        float Slider(EventType type, float x, float value)
        {
            m_Thumb.fixedWidth = 10;
            return Send(type, x, 10, new Rect(0, 0, 110, 20), value, 0, 0, 100, true);
        }

        // A horizontal scrollbar 0..100 showing 10 units, one pixel per unit.
        float Scrollbar(EventType type, float x, float value)
        {
            return Send(type, x, 10, new Rect(0, 0, 100, 20), value, 10, 0, 100, true);
        }

        [Test]
        public void PressOnTheThumbDragsItUntilRelease()
        {
            Assert.AreEqual(20f, Slider(EventType.MouseDown, 25, 20));
            Assert.AreEqual(Id, GUIUtility.hotControl);
            Assert.AreEqual(EventType.Used, m_Event.rawType);
            Assert.IsFalse(GUI.changed);
            Assert.AreEqual(40f, Slider(EventType.MouseDrag, 45, 20));
            Assert.AreEqual(EventType.Used, m_Event.rawType);
            Assert.IsTrue(GUI.changed);
            Assert.AreEqual(0f, Slider(EventType.MouseDrag, -300, 40));
            Assert.AreEqual(100f, Slider(EventType.MouseDrag, 500, 0));
            Assert.AreEqual(100f, Slider(EventType.MouseUp, 500, 100));
            Assert.AreEqual(0, GUIUtility.hotControl);
            Assert.AreEqual(EventType.Used, m_Event.rawType);
            Assert.AreEqual(100f, Slider(EventType.MouseDrag, 45, 100));
            Assert.AreEqual(EventType.MouseDrag, m_Event.rawType);
        }

        [Test]
        public void VerticalThumbDragsAlongY()
        {
            m_Thumb.fixedHeight = 10;
            Rect rect = new Rect(0, 0, 20, 110);
            Assert.AreEqual(20f, Send(EventType.MouseDown, 10, 25, rect, 20, 0, 0, 100, false));
            Assert.AreEqual(40f, Send(EventType.MouseDrag, 300, 45, rect, 20, 0, 0, 100, false));
        }

        [Test]
        public void TrackClickOnASliderJumpsTheThumbCentreToThePointer()
        {
            Assert.AreEqual(75f, Slider(EventType.MouseDown, 80, 20));
            Assert.AreEqual(Id, GUIUtility.hotControl);
            Assert.IsTrue(GUI.changed);
            // The jump continues as a drag from the pointer.
            Assert.AreEqual(85f, Slider(EventType.MouseDrag, 90, 75));
        }

        [Test]
        public void TrackClickWithoutPageScrollbarsJumpsToo()
        {
            GUIHost.SetPageScrollbars(false);
            Assert.AreEqual(60f, Scrollbar(EventType.MouseDown, 70, 20));
            Assert.AreEqual(70f, Scrollbar(EventType.MouseDrag, 80, 60));
        }

        [TestCase(70f, 20f, 29f)]
        [TestCase(5f, 20f, 11f)]
        [TestCase(99f, 85f, 90f)]
        [TestCase(1f, 5f, 0f)]
        public void TrackClickOnAScrollbarPagesByNinetyPercentTowardsThePointer(float x, float value, float paged)
        {
            Assert.AreEqual(paged, Scrollbar(EventType.MouseDown, x, value));
            Assert.AreEqual(Id, GUIUtility.hotControl);
            Assert.IsTrue(GUI.changed);
            // Paging is no drag.
            Assert.AreEqual(paged, Scrollbar(EventType.MouseDrag, x + 10, paged));
        }

        [Test]
        public void HeldTrackClickRepeatsAfter250ThenEvery30Milliseconds()
        {
            float value = Scrollbar(EventType.MouseDown, 70, 20);
            Assert.AreEqual(29f, value);
            GUIHost.Now = Start.AddMilliseconds(249);
            Assert.AreEqual(29f, Scrollbar(EventType.Repaint, 70, value));
            Assert.AreEqual(1, GUIHost.RepaintRequests());
            GUIHost.Now = Start.AddMilliseconds(250);
            value = Scrollbar(EventType.Repaint, 70, value);
            Assert.AreEqual(38f, value);
            GUIHost.Now = Start.AddMilliseconds(279);
            Assert.AreEqual(38f, Scrollbar(EventType.Repaint, 70, value));
            GUIHost.Now = Start.AddMilliseconds(280);
            value = Scrollbar(EventType.Repaint, 70, value);
            Assert.AreEqual(47f, value, 1e-4f);
            GUIHost.Now = Start.AddMilliseconds(310);
            value = Scrollbar(EventType.Repaint, 70, value);
            GUIHost.Now = Start.AddMilliseconds(340);
            value = Scrollbar(EventType.Repaint, 70, value);
            Assert.AreEqual(65f, value, 1e-4f);
            Assert.AreEqual(Id, GUIUtility.hotControl);
            // The thumb [65, 75) now covers the pointer: paging stops and lets go.
            GUIHost.Now = Start.AddMilliseconds(370);
            Assert.AreEqual(value, Scrollbar(EventType.Repaint, 70, value));
            Assert.AreEqual(0, GUIUtility.hotControl);
            GUIHost.Now = Start.AddMilliseconds(1000);
            Assert.AreEqual(value, Scrollbar(EventType.Repaint, 70, value));
        }

        [Test]
        public void HeldTrackClickWaitsWhileThePointerIsOnTheOtherSide()
        {
            float value = Scrollbar(EventType.MouseDown, 70, 20);
            GUIHost.Now = Start.AddMilliseconds(300);
            Assert.AreEqual(value, Scrollbar(EventType.Repaint, 5, value));
            Assert.AreEqual(Id, GUIUtility.hotControl);
            Assert.AreEqual(38f, Scrollbar(EventType.Repaint, 70, value));
        }

        // A 4-pixel thumb at [50, 54) is hit within [46, 58).
        [TestCase(46.5f, 50f)]
        [TestCase(57.5f, 50f)]
        [TestCase(45f, 43f)]
        [TestCase(59f, 57f)]
        public void ThinThumbIsHitWithinTwelvePixels(float x, float afterPress)
        {
            m_Thumb.fixedWidth = 4;
            Rect rect = new Rect(0, 0, 104, 20);
            Assert.AreEqual(afterPress, Send(EventType.MouseDown, x, 10, rect, 50, 0, 0, 100, true));
            Assert.AreEqual(afterPress + 10, Send(EventType.MouseDrag, x + 10, 10, rect, afterPress, 0, 0, 100, true));
        }

        [Test]
        public void ReversedRangeDragsRightTowardsTheStart()
        {
            m_Thumb.fixedWidth = 10;
            Rect rect = new Rect(0, 0, 110, 20);
            // Value 30 puts the thumb at [70, 80).
            Assert.AreEqual(30f, Send(EventType.MouseDown, 75, 10, rect, 30, 0, 100, 0, true));
            Assert.AreEqual(20f, Send(EventType.MouseDrag, 85, 10, rect, 30, 0, 100, 0, true));
            Assert.AreEqual(100f, Send(EventType.MouseDrag, -100, 10, rect, 30, 0, 100, 0, true));
        }

        // Value 50 of 100..0 showing 10 puts the thumb at [40, 50).
        [TestCase(80f, 41f)]
        [TestCase(10f, 59f)]
        public void ReversedRangePagesTowardsThePointer(float x, float paged)
        {
            Rect rect = new Rect(0, 0, 100, 20);
            Assert.AreEqual(paged, Send(EventType.MouseDown, x, 10, rect, 50, 10, 100, 0, true));
        }

        [Test]
        public void TrackPaddingNarrowsTheThumbsTravel()
        {
            m_Track.padding.left = 5;
            m_Track.padding.right = 5;
            m_Thumb.fixedWidth = 10;
            // (120 - 10 - 10) / 100 = 1 pixel per unit, from x = 5.
            Rect rect = new Rect(0, 0, 120, 20);
            Assert.AreEqual(20f, Send(EventType.MouseDown, 30, 10, rect, 20, 0, 0, 100, true));
            Assert.AreEqual(40f, Send(EventType.MouseDrag, 50, 10, rect, 20, 0, 0, 100, true));
        }

        [Test]
        public void MissingStyleReturnsTheValueWithoutReadingTheEvent()
        {
            // Any read of this event would throw.
            Event.current = new Event(IntPtr.Zero);
            Rect rect = new Rect(0, 0, 110, 20);
            Assert.AreEqual(33f, new SliderHandler(rect, 33, 0, 0, 100, m_Track, null, true, Id).Handle());
            Assert.AreEqual(33f, new SliderHandler(rect, 33, 0, 0, 100, null, m_Thumb, true, Id).Handle());
            Assert.AreEqual(0, GUIUtility.hotControl);
        }

        [Test]
        public void ReleaseOfAnotherControlChangesNothing()
        {
            GUIUtility.hotControl = 99;
            Assert.AreEqual(20f, Slider(EventType.MouseUp, 25, 20));
            Assert.AreEqual(99, GUIUtility.hotControl);
            Assert.AreEqual(EventType.MouseUp, m_Event.rawType);
            Assert.AreEqual(20f, Slider(EventType.MouseDrag, 45, 20));
            Assert.AreEqual(EventType.MouseDrag, m_Event.rawType);
        }

        [TestCase(EventType.MouseMove)]
        [TestCase(EventType.KeyDown)]
        [TestCase(EventType.Layout)]
        [TestCase(EventType.Ignore)]
        [TestCase(EventType.Used)]
        [TestCase(EventType.ExecuteCommand)]
        public void OtherEventTypesLeaveTheValue(EventType type)
        {
            Assert.AreEqual(20f, Slider(type, 80, 20));
            Assert.AreEqual(type, m_Event.rawType);
            Assert.AreEqual(0, GUIUtility.hotControl);
        }

        [Test]
        public void PressOutsideTheRectOrOnAnEmptyRangeIsLeftAlone()
        {
            Assert.AreEqual(20f, Slider(EventType.MouseDown, 200, 20));
            Assert.AreEqual(EventType.MouseDown, m_Event.rawType);
            m_Thumb.fixedWidth = 10;
            Assert.AreEqual(50f, Send(EventType.MouseDown, 30, 10, new Rect(0, 0, 110, 20), 50, 0, 50, 50, true));
            Assert.AreEqual(0, GUIUtility.hotControl);
            Assert.IsFalse(GUI.changed);
        }

        [Test]
        public void StylePaddingIsTheStylesOwnRecord()
        {
            m_Thumb.padding.left = 3;
            m_Thumb.padding.right = 4;
            m_Thumb.padding.top = 1;
            m_Thumb.padding.bottom = 2;
            Assert.AreSame(m_Thumb.padding, m_Thumb.padding);
            Assert.AreEqual(7, m_Thumb.padding.horizontal);
            Assert.AreEqual(3, m_Thumb.padding.vertical);
            Assert.AreEqual(0, m_Track.padding.horizontal);
        }

        [Test]
        public void StyleDrawWithoutContentLogsAndDrawsNothing()
        {
            ScriptLog.Expect(() => m_Track.Draw(new Rect(0, 0, 10, 10), null, Id), GUITexts.DrawNullContent);
            ScriptLog.Expect(() => m_Track.Draw(new Rect(0, 0, 10, 10), GUIContent.none, Id, true));
        }
    }
}
