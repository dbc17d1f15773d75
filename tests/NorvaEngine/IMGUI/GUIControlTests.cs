// The basic controls inside a real OnGUI pass: a button fires on a release
// inside after a press inside, a toggle flips once a click and on Space only
// with focus, a grid of five in two columns has three rows; and where a
// texture's scale modes place it.
using System.Reflection;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class GUIControlTests
    {
        const int MouseDown = 0, MouseUp = 1, Space = 32;
        GameObject m_Object;
        GUIControlPanel m_Panel;

        [SetUp]
        public void Reset()
        {
            GUIHost.ResetState();
            GUIHost.Repaint();
            m_Object = new GameObject("Panel");
            m_Panel = m_Object.AddComponent<GUIControlPanel>();
        }

        [TearDown]
        public void Restore()
        {
            Object.DestroyImmediate(m_Object);
            GUIHost.ResetState();
            Event.current = null;
        }

        static void Click(float downX, float downY, float upX, float upY)
        {
            GUIHost.QueueEvent(MouseDown, downX, downY);
            GUIHost.QueueEvent(MouseUp, upX, upY);
            GUIHost.FeedInputEvents();
        }

        [Test]
        public void ButtonFiresOnlyOnAReleaseInside()
        {
            Click(10, 10, 300, 300);
            Assert.AreEqual(0, m_Panel.clicks, "released outside");
            Click(10, 10, 90, 15);
            Assert.AreEqual(1, m_Panel.clicks);
            Assert.AreEqual(0, GUIHost.QueuedEvents(), "the button used both events");
            Click(300, 300, 10, 10);
            Assert.AreEqual(1, m_Panel.clicks, "pressed outside");
        }

        [Test]
        public void ToggleFlipsOnceAClickAndOnSpaceOnlyWithFocus()
        {
            Click(10, 40, 12, 41);
            Assert.IsTrue(m_Panel.toggled);
            GUIHost.QueueKey(Space);
            GUIHost.FeedInputEvents();
            Assert.IsTrue(m_Panel.toggled, "Space without focus");
            Assert.AreEqual(1, GUIHost.QueuedEvents(), "the unused key stays queued");
            GUIHost.ResetState();
            m_Panel.focusToggle = true;
            GUIHost.QueueKey(Space);
            GUIHost.FeedInputEvents();
            Assert.IsFalse(m_Panel.toggled);
        }

        [Test]
        public void FiveItemsInTwoColumnsMakeThreeRows()
        {
            // Row three (y 100 to 120) holds the fifth item alone, from the grid's left edge.
            Click(10, 110, 10, 110);
            Assert.AreEqual(4, m_Panel.selected);
            Assert.IsTrue(m_Panel.changedOnGrid);
            Click(60, 65, 60, 65);
            Assert.AreEqual(1, m_Panel.selected);
            // Pressed and released beside the lone fifth item: the nearest one is taken.
            Click(55, 115, 55, 115);
            Assert.AreEqual(4, m_Panel.selected);
        }

        static Rect[] Scaled(Rect position, int mode, float aspect)
        {
            MethodInfo method = typeof(GUI).GetMethod("ComputeScaledTextureRects", BindingFlags.NonPublic | BindingFlags.Static);
            object[] args = { position, (TextureScaleMode)mode, aspect, new Rect(), new Rect() };
            Assert.IsTrue((bool)method.Invoke(null, args));
            return new[] { (Rect)args[3], (Rect)args[4] };
        }

        [Test]
        public void ScaleModesPlaceTheTexture()
        {
            Rect square = new Rect(10, 20, 100, 100);
            object[][] cases = {
                new object[] { 0, 2f, square, new Rect(0, 0, 1, 1) },
                new object[] { 1, 2f, square, new Rect(0.25f, 0, 0.5f, 1) },
                new object[] { 1, 0.5f, square, new Rect(0, 0.25f, 1, 0.5f) },
                new object[] { 2, 2f, new Rect(10, 45, 100, 50), new Rect(0, 0, 1, 1) },
                new object[] { 2, 0.5f, new Rect(35, 20, 50, 100), new Rect(0, 0, 1, 1) },
            };
            foreach (object[] c in cases)
            {
                Rect[] got = Scaled(square, (int)c[0], (float)c[1]);
                Assert.AreEqual(c[2], got[0], "screen, mode " + c[0] + " aspect " + c[1]);
                Assert.AreEqual(c[3], got[1], "source, mode " + c[0] + " aspect " + c[1]);
            }
        }
    }
}
