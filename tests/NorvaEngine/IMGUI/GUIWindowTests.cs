// Script windows in real OnGUI passes: a tap reaches the window's button in
// window space, its title bar drags it, a modal window keeps the controls
// behind it from input until a layout pass no longer declares it, and a script
// running the window pass itself keeps its own layout around it.
using System.Collections.Generic;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class GUIWindowTests
    {
        const int MouseDown = 0, MouseUp = 1, MouseDrag = 3;
        GameObject m_Object;
        GUIWindowPanel m_Panel;

        [SetUp]
        public void Reset()
        {
            GUIHost.ResetState();
            GUIHost.Repaint();
            m_Object = new GameObject("Windows");
            m_Panel = m_Object.AddComponent<GUIWindowPanel>();
        }

        [TearDown]
        public void Restore()
        {
            Object.DestroyImmediate(m_Object);
            GUIHost.Repaint();
            GUIHost.ResetState();
            Event.current = null;
        }

        static void Tap(float x, float y)
        {
            GUIHost.QueueEvent(MouseDown, x, y);
            GUIHost.QueueEvent(MouseUp, x, y);
            GUIHost.FeedInputEvents();
        }

        [Test]
        public void TapReachesTheWindowsButton()
        {
            GUIHost.Repaint();
            Assert.Greater(m_Panel.windowCalls, 0, "the window function runs");
            Tap(20 + 50, 20 + 55);
            Assert.AreEqual(1, m_Panel.windowClicks);
            Tap(20 + 50, 20 + 25);
            Assert.AreEqual(1, m_Panel.windowClicks, "the label is no button");
        }

        [Test]
        public void TitleBarDragsTheWindow()
        {
            GUIHost.Repaint();
            GUIHost.QueueEvent(MouseDown, 30, 25);
            GUIHost.QueueDrag(70, 55, 40, 30);
            GUIHost.QueueEvent(MouseUp, 70, 55);
            GUIHost.FeedInputEvents();
            Assert.AreEqual(new Rect(60, 50, 120, 80), m_Panel.windowRect);
            Tap(60 + 50, 50 + 55);
            Assert.AreEqual(1, m_Panel.windowClicks, "the button moved with the window");
        }

        [Test]
        public void ModalWindowKeepsInputFromTheRest()
        {
            m_Panel.modal = true;
            GUIHost.Repaint();
            Tap(210, 210);
            Assert.AreEqual(0, m_Panel.outsideClicks);
            Assert.AreEqual(2, GUIHost.QueuedEvents(), "unused, the tap stays queued");
            GUIHost.ResetState();
            Tap(20 + 50, 20 + 55);
            Assert.AreEqual(1, m_Panel.windowClicks, "the modal window's own button");
            // Not declared in the next layout pass, the modal window goes.
            m_Panel.show = false;
            GUIHost.Repaint();
            Tap(210, 210);
            Assert.AreEqual(1, m_Panel.outsideClicks, "no modal window any more");
        }

        // A layout panel with a rectangle before and after the point where the
        // script may run the window pass, noting both on every event.
        GUILayoutPanel LayoutAroundWindows(bool runWindows, int[] clicks)
        {
            GUILayoutPanel panel = m_Object.AddComponent<GUILayoutPanel>();
            Rect window = new Rect(100, 100, 80, 60);
            panel.body = () =>
            {
                panel.Note(GUILayoutUtility.GetRect(50, 20));
                if (runWindows)
                {
                    GUI.BeginWindows(0, 0);
                    window = GUI.Window(3, window, id =>
                    {
                        GUILayout.Label("Inside");
                        GUILayout.Label("Below");
                        if (GUI.Button(new Rect(10, 30, 60, 20), "Tap"))
                            ++clicks[0];
                    }, "Own pass");
                    GUI.EndWindows();
                }
                panel.Note(GUILayoutUtility.GetRect(60, 30));
            };
            return panel;
        }

        [Test]
        public void ScriptRunWindowPassKeepsTheScriptsLayout()
        {
            Object.DestroyImmediate(m_Panel);
            int[] clicks = { 0 };
            GUILayoutPanel plain = LayoutAroundWindows(false, clicks);
            GUIHost.Repaint();
            List<Rect> expected = plain.Seen(EventType.Repaint);
            Assert.AreEqual(2, expected.Count);
            Object.DestroyImmediate(plain);

            GUILayoutPanel panel = LayoutAroundWindows(true, clicks);
            GUIHost.Repaint();
            CollectionAssert.AreEqual(expected, panel.Seen(EventType.Repaint), "the rectangles after the windows are the script's");
            Tap(100 + 40, 100 + 40);
            Assert.AreEqual(1, clicks[0], "the window pass routed the tap to the window");
            panel.rects.Clear();
            GUIHost.Repaint();
            CollectionAssert.AreEqual(expected, panel.Seen(EventType.Repaint), "and after the window took an event");
        }
    }
}
