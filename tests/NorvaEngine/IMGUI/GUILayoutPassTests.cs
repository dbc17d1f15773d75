// The layout in real OnGUI passes: the layout event announces and the later
// events read the computed rectangles, spaces and flexible spaces, areas,
// trees kept per script instance and dropped with it, and the pass's end on
// an exception.
using System;
using System.Collections.Generic;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class GUILayoutPassTests
    {
        const int MouseDown = 0;
        readonly List<GameObject> m_Objects = new List<GameObject>();

        [SetUp]
        public void Reset()
        {
            GUIHost.ResetState();
            GUIHost.Repaint();
        }

        [TearDown]
        public void Restore()
        {
            foreach (GameObject o in m_Objects)
                if (o != null)
                    Object.DestroyImmediate(o);
            m_Objects.Clear();
            GUIHost.ResetState();
            Event.current = null;
        }

        GUILayoutPanel Panel(Action<GUILayoutPanel> body)
        {
            GameObject o = new GameObject("Layout");
            m_Objects.Add(o);
            GUILayoutPanel panel = o.AddComponent<GUILayoutPanel>();
            panel.body = () => body(panel);
            return panel;
        }

        [Test]
        public void LayoutEventGetsPlaceholderRepaintTheComputedRect()
        {
            GUILayoutPanel p = Panel(self => self.Note(GUILayoutUtility.GetRect(100, 20)));
            GUIHost.Repaint();
            CollectionAssert.AreEqual(new[] { new Rect(0, 0, 1, 1) }, p.Seen(EventType.Layout));
            CollectionAssert.AreEqual(new[] { new Rect(0, 0, 100, 20) }, p.Seen(EventType.Repaint));
        }

        [Test]
        public void RootIsNoWiderThanItsMaximumOrTheScreen()
        {
            GUILayoutPanel narrow = Panel(self => self.Note(GUILayoutUtility.GetRect(50, 100, 10, 10)));
            GUIHost.Repaint();
            Assert.AreEqual(100f, narrow.Seen(EventType.Repaint)[0].width);
            Object.DestroyImmediate(narrow.gameObject);
            GUILayoutPanel wide = Panel(self => self.Note(GUILayoutUtility.GetRect(50, 1000, 10, 10)));
            GUIHost.Repaint();
            Assert.AreEqual(320f, wide.Seen(EventType.Repaint)[0].width, "the 320 x 480 screen");
        }

        [Test]
        public void FlexibleSpaceOutweighsAStretchingControl()
        {
            GUILayoutPanel p = Panel(self =>
            {
                // The extra is 10001: one pixel per unit of weight.
                GUILayout.BeginHorizontal(GUILayout.Width(10011));
                self.Note(GUILayoutUtility.GetRect(10, 10, GUILayout.ExpandWidth(true)));
                GUILayout.FlexibleSpace();
                self.Note(GUILayoutUtility.GetLastRect());
                GUILayout.EndHorizontal();
            });
            GUIHost.Repaint();
            List<Rect> seen = p.Seen(EventType.Repaint);
            Assert.AreEqual(11f, seen[0].width);
            Assert.AreEqual(new Rect(11, 0, 10000, 0), seen[1]);
        }

        [Test]
        public void SpaceTakesNoMarginsOrWidth()
        {
            GUIStyle spaced = new GUIStyle();
            spaced.margin.top = spaced.margin.bottom = 3;
            GUILayoutPanel p = Panel(self =>
            {
                self.Note(GUILayoutUtility.GetRect(30, 10, spaced));
                GUILayout.Space(20);
                self.Note(GUILayoutUtility.GetLastRect());
                self.Note(GUILayoutUtility.GetRect(30, 10, spaced));
            });
            GUIHost.Repaint();
            List<Rect> seen = p.Seen(EventType.Repaint);
            Assert.AreEqual(new Rect(0, 10, 0, 20), seen[1]);
            Assert.AreEqual(33f, seen[2].y, "the controls' margins meet once, across the space");
        }

        [Test]
        public void AreaLaysOutInItsOwnSpace()
        {
            GUILayoutPanel p = Panel(self =>
            {
                GUILayout.BeginArea(new Rect(50, 60, 100, 80));
                self.Note(GUILayoutUtility.GetRect(30, 10));
                GUILayout.EndArea();
                self.Note(GUILayoutUtility.GetRect(40, 10));
            });
            GUIHost.Repaint();
            // Entries without a style stretch across: the area's child fills its 100, the root's is as wide as the root's widest.
            CollectionAssert.AreEqual(new[] { new Rect(0, 0, 100, 10), new Rect(0, 0, 40, 10) }, p.Seen(EventType.Repaint));
        }

        [Test]
        public void EndAreaInAUsedEventLeavesTheStack()
        {
            int before = -1, after = -1;
            Panel(self =>
            {
                if (Event.current.type != EventType.MouseDown)
                    return;
                Event.current.Use();
                before = GUILayoutProbe.GroupStackDepth();
                GUILayout.EndArea();
                after = GUILayoutProbe.GroupStackDepth();
            });
            GUIHost.QueueEvent(MouseDown, 5, 5);
            GUIHost.FeedInputEvents();
            Assert.AreEqual(1, before);
            Assert.AreEqual(before, after);
        }

        [Test]
        public void EachScriptKeepsItsTreeUntilDestroyed()
        {
            GUILayoutPanel a = Panel(self => self.Note(GUILayoutUtility.GetRect(100, 20)));
            GUILayoutPanel b = Panel(self =>
            {
                GUILayoutUtility.GetRect(5, 5);
                self.Note(GUILayoutUtility.GetRect(40, 60));
            });
            GUIHost.Repaint();
            Assert.AreEqual(new Rect(0, 0, 100, 20), a.Seen(EventType.Repaint)[0]);
            Assert.AreEqual(new Rect(0, 5, 40, 60), b.Seen(EventType.Repaint)[0]);
            int id = a.GetInstanceID();
            Assert.IsTrue(GUILayoutProbe.HasInstanceCache(id));
            Object.DestroyImmediate(a.gameObject);
            Assert.IsFalse(GUILayoutProbe.HasInstanceCache(id), "a destroyed script's tree is dropped");
            Assert.IsTrue(GUILayoutProbe.HasInstanceCache(b.GetInstanceID()));
        }

        [Test]
        public void DifferentCallsInALaterEventThrow()
        {
            Panel(self =>
            {
                GUILayoutUtility.GetRect(10, 10);
                if (Event.current.type == EventType.Repaint)
                    GUILayoutUtility.GetRect(10, 10);
            });
            List<string> logged = ScriptLog.During(GUIHost.Repaint);
            Assert.AreEqual(1, logged.Count);
            StringAssert.Contains("ArgumentException", logged[0]);
            StringAssert.Contains("Repaint", logged[0]);
        }

        [Test]
        public void ScrollViewShowsPartOfItsContent()
        {
            Vector2 scroll = Vector2.zero;
            GUILayoutPanel p = Panel(self =>
            {
                scroll = GUILayout.BeginScrollView(scroll, false, false, GUIStyle.none, GUIStyle.none, GUIStyle.none, GUILayout.Height(100));
                self.Note(GUILayoutUtility.GetRect(50, 500));
                GUILayout.EndScrollView();
                self.Note(GUILayoutUtility.GetLastRect());
            });
            GUIHost.Repaint();
            List<Rect> seen = p.Seen(EventType.Repaint);
            Assert.AreEqual(500f, seen[0].height, "the content keeps its height inside the view");
            Assert.AreEqual(100f, seen[1].height, "the view is as high as asked");
            GUIHost.QueueWheel(20, 50, 50);
            GUIHost.FeedInputEvents();
            GUIHost.Repaint();
            Assert.AreEqual(new Vector2(0, 400), scroll, "scrolled at most to the content's end");
        }

        [Test]
        public void ToolbarIsItsWidestButtonTimesTheCountWithMargins()
        {
            GUIStyle buttons = new GUIStyle();
            buttons.fixedWidth = 30;
            buttons.fixedHeight = 20;
            buttons.margin.left = buttons.margin.right = buttons.margin.top = buttons.margin.bottom = 4;
            GUILayoutPanel p = Panel(self =>
            {
                GUILayout.Toolbar(0, new[] { "a", "bb" }, buttons);
                self.Note(GUILayoutUtility.GetLastRect());
            });
            GUIHost.Repaint();
            Assert.AreEqual(new Rect(0, 0, 72, 20), p.Seen(EventType.Repaint)[0], "2 x 30 and margins 4 outside and 4 between");
        }

        [Test]
        public void AspectRectIgnoresTheStyle()
        {
            GUIStyle padded = new GUIStyle();
            padded.padding.left = 20;
            GUILayoutPanel p = Panel(self =>
            {
                GUILayout.BeginArea(new Rect(0, 0, 100, 300));
                self.Note(GUILayoutUtility.GetAspectRect(2));
                self.Note(GUILayoutUtility.GetAspectRect(2, padded));
                GUILayout.EndArea();
            });
            GUIHost.Repaint();
            List<Rect> seen = p.Seen(EventType.Repaint);
            Assert.AreEqual(new Rect(0, 0, 100, 50), seen[0]);
            Assert.AreEqual(new Rect(0, 50, 100, 50), seen[1]);
        }

        [Test]
        public void EditorDrawingLeavesItsStyleAndTextAsTheyWere()
        {
            GUIStyle field = new GUIStyle();
            field.contentOffset = new Vector2(3, 4);
            TextEditor editor = new TextEditor();
            editor.style = field;
            editor.content.text = "kept";
            editor.fieldRect = new Rect(0, 0, 100, 20);
            Panel(self =>
            {
                if (Event.current.type == EventType.Repaint)
                    editor.DrawWithCursor("drawn");
            });
            GUIHost.Repaint();
            Assert.AreEqual(new Vector2(3, 4), field.contentOffset);
            Assert.AreEqual("kept", editor.content.text);
            Assert.AreEqual(Vector2.zero, editor.scrollOffset, "a short text needs no scroll");
        }

        [Test]
        public void SpacerStyleNeverStretches()
        {
            Panel(self =>
            {
                GUILayoutProbe.SpacerStyle().stretchWidth = true;
                GUILayout.Space(1);
            });
            GUIHost.Repaint();
            Assert.IsFalse(GUILayoutProbe.SpacerStyle().stretchWidth);
        }

        [Test]
        public void OnlyAnExitOneLevelDownEndsThePassQuietly()
        {
            Assert.IsFalse(GUILayoutProbe.EndGUIFromException(null));
            Assert.IsTrue(GUILayoutProbe.EndGUIFromException(new ExitGUIException()));
            Assert.IsTrue(GUILayoutProbe.EndGUIFromException(new Exception("outer", new ExitGUIException())));
            Assert.IsFalse(GUILayoutProbe.EndGUIFromException(new Exception("outer", new Exception("middle", new ExitGUIException()))));
        }
    }
}
