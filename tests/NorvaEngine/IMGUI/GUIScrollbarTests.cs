// Scrollbars in real OnGUI passes: a held arrow steps at once, again after
// 250 ms and then every 30 ms on the test clock; a reversed bar steps the
// other way and stays in its range.
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class GUIScrollbarTests
    {
        const int MouseDown = 0, MouseUp = 1;
        static readonly System.DateTime Start = new System.DateTime(2026, 1, 1);
        GameObject m_Object;
        GUIScrollbarPanel m_Panel;

        [SetUp]
        public void Reset()
        {
            GUIHost.ResetState();
            GUIHost.Repaint();
            GUIHost.UseTestClock(true);
            GUIHost.Now = Start;
            m_Object = new GameObject("Scrollbar");
            m_Panel = m_Object.AddComponent<GUIScrollbarPanel>();
        }

        [TearDown]
        public void Restore()
        {
            Object.DestroyImmediate(m_Object);
            GUIHost.UseTestClock(false);
            GUIHost.ResetState();
            Event.current = null;
        }

        float RepaintAt(double milliseconds)
        {
            GUIHost.Now = Start.AddMilliseconds(milliseconds);
            GUIHost.Repaint();
            return m_Panel.value;
        }

        void Press(float x)
        {
            GUIHost.QueueEvent(MouseDown, x, 10);
            GUIHost.FeedInputEvents();
        }

        [Test]
        public void HeldArrowStepsThenRepeats()
        {
            Press(190);
            Assert.AreEqual(50f, m_Panel.value, "the press itself does not step");
            float[] seen = { RepaintAt(0), RepaintAt(100), RepaintAt(249), RepaintAt(250), RepaintAt(270), RepaintAt(280), RepaintAt(310) };
            CollectionAssert.AreEqual(new[] { 60f, 60f, 60f, 70f, 70f, 80f, 90f }, seen);
            GUIHost.QueueEvent(MouseUp, 190, 10);
            GUIHost.FeedInputEvents();
            Assert.AreEqual(0, GUIUtility.hotControl, "the release ends the hold");
            Assert.AreEqual(90f, RepaintAt(1000), "no steps after the release");
        }

        [Test]
        public void LeftArrowStepsDown()
        {
            Press(10);
            Assert.AreEqual(40f, RepaintAt(0));
        }

        [Test]
        public void ReversedBarStepsBackAndStaysInRange()
        {
            m_Panel.leftValue = 100;
            m_Panel.rightValue = 0;
            m_Panel.value = 200;
            Assert.AreEqual(90f, RepaintAt(0), "clamped to [right, left - size]");
            m_Panel.value = 5;
            Press(190);
            Assert.AreEqual(0f, RepaintAt(0), "the right arrow lowers a reversed bar, not below its right value");
        }
    }
}
