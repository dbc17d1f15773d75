// Groups and scroll views (with no bars) in real OnGUI passes: a group's
// controls sit in its space, the wheel scrolls 20 a step and never past the
// view's end, scrolled content takes taps where it shows, and ScrollTo and
// ScrollTowards move the view on request.
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class GUIScrollViewTests
    {
        const int MouseDown = 0, MouseUp = 1;
        GameObject m_Object;
        GUIScrollPanel m_Panel;

        [SetUp]
        public void Reset()
        {
            GUIHost.ResetState();
            GUIHost.Repaint();
            m_Object = new GameObject("Scroll");
            m_Panel = m_Object.AddComponent<GUIScrollPanel>();
        }

        [TearDown]
        public void Restore()
        {
            Object.DestroyImmediate(m_Object);
            GUIHost.ResetState();
            Event.current = null;
        }

        static void Tap(float x, float y)
        {
            GUIHost.QueueEvent(MouseDown, x, y);
            GUIHost.QueueEvent(MouseUp, x, y);
            GUIHost.FeedInputEvents();
            GUIHost.ResetState();
        }

        static void Wheel(float x, float y, float delta)
        {
            GUIHost.QueueWheel(x, y, delta);
            GUIHost.FeedInputEvents();
            GUIHost.ResetState();
        }

        [Test]
        public void GroupControlsSitInTheGroupsSpace()
        {
            Tap(15, 15);
            Assert.AreEqual(0, m_Panel.groupClicks);
            Tap(115, 115);
            Assert.AreEqual(1, m_Panel.groupClicks);
        }

        [Test]
        public void WheelScrollsTwentyAStepUpToTheEnd()
        {
            Wheel(40, 30, 2);
            GUIHost.Repaint();
            Assert.AreEqual(new Vector2(0, 40), m_Panel.scroll);
            Wheel(40, 30, 10);
            GUIHost.Repaint();
            Assert.AreEqual(new Vector2(0, 140), m_Panel.scroll, "200 high in 60: at most 140");
        }

        [Test]
        public void ScrolledContentTakesTapsWhereItShows()
        {
            Tap(40, 10);
            Assert.AreEqual(0, m_Panel.viewClicks, "the deep button is out of view");
            m_Panel.scroll = new Vector2(0, 140);
            Tap(40, 15);
            Assert.AreEqual(1, m_Panel.viewClicks);
        }

        [Test]
        public void ScrollToAndTowardsMoveOnRequest()
        {
            m_Panel.scrollTowardsWithoutMoving = true;
            GUIHost.Repaint();
            Assert.IsTrue(m_Panel.towardsAnswer);
            Assert.AreEqual(Vector2.zero, m_Panel.scroll);
            m_Panel.scrollTowardsWithoutMoving = false;
            m_Panel.scrollToEnd = true;
            GUIHost.Repaint();
            m_Panel.scrollToEnd = false;
            GUIHost.Repaint();
            Assert.AreEqual(new Vector2(0, 140), m_Panel.scroll);
        }
    }
}
