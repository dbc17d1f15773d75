// The layout tree on its own: groups' size sums and distribution, margins
// between neighbours, options, scroll groups, grids, aspect entries and the
// cursor that hands the children out.
using System;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class GUILayoutEngineTests
    {
        [SetUp]
        public void Reset()
        {
            Event.current = new Event();
        }

        [TearDown]
        public void Restore()
        {
            Event.current = null;
        }

        static GUILayoutGroup Horizontal(float spacing, params GUILayoutEntry[] children)
        {
            GUILayoutGroup g = new GUILayoutGroup();
            g.isVertical = false;
            g.spacing = spacing;
            foreach (GUILayoutEntry child in children)
                g.Add(child);
            return g;
        }

        // Styles stretch in width by default; these entries keep to their range.
        static GUILayoutEntry Entry(float min, float max, GUIStyle style = null)
        {
            GUILayoutEntry e = new GUILayoutEntry(min, max, 10, 10, style);
            e.stretchWidth = 0;
            return e;
        }

        static GUIStyle Margins(int left, int right, int top, int bottom)
        {
            GUIStyle style = new GUIStyle();
            style.margin.left = left;
            style.margin.right = right;
            style.margin.top = top;
            style.margin.bottom = bottom;
            return style;
        }

        [Test]
        public void HorizontalGroupSumsWithSpacingAndShares()
        {
            GUILayoutEntry a = Entry(50, 100), b = Entry(50, 100);
            GUILayoutGroup g = Horizontal(4, a, b);
            g.CalcWidth();
            Assert.AreEqual(104f, g.childrenMinWidth, "the spacing is inside the sums");
            Assert.AreEqual(204f, g.childrenMaxWidth);
            g.SetHorizontal(0, 154);
            Assert.AreEqual(new[] { 0f, 73f, 77f, 73f }, new[] { a.rect.x, a.rect.width, b.rect.x, b.rect.width });
        }

        [Test]
        public void StretchingChildTakesTheExtra()
        {
            GUILayoutEntry a = Entry(50, 100), b = Entry(50, 100);
            a.stretchWidth = 1;
            GUILayoutGroup g = Horizontal(4, a, b);
            g.CalcWidth();
            g.SetHorizontal(0, 300);
            Assert.AreEqual(192f, a.rect.width);
            Assert.AreEqual(100f, b.rect.width);
            Assert.AreEqual(196f, b.rect.x);
        }

        [Test]
        public void NeighbourMarginsOverlap()
        {
            GUILayoutEntry a = Entry(10, 10, Margins(0, 5, 0, 0)), b = Entry(10, 10, Margins(8, 0, 0, 0));
            GUILayoutGroup g = Horizontal(0, a, b);
            g.CalcWidth();
            Assert.AreEqual(28f, g.childrenMinWidth);
            g.SetHorizontal(0, 28);
            Assert.AreEqual(8f, b.rect.x - a.rect.xMax, "the larger margin, not the sum");
        }

        [Test]
        public void VerticalGroupWithoutStylePassesMarginsOut()
        {
            GUILayoutGroup g = new GUILayoutGroup();
            g.Add(Entry(10, 10, Margins(3, 6, 0, 0)));
            g.Add(Entry(10, 10, Margins(5, 4, 0, 0)));
            g.CalcWidth();
            Assert.AreEqual(new[] { 3, 4 }, new[] { g.margin.left, g.margin.right }, "the smallest margins go outwards");
            Assert.AreEqual(12f, g.minWidth, "no padding: 10 plus the margins beyond the outer ones");

            GUILayoutGroup withHeight = new GUILayoutGroup(GUIStyle.none, new[] { GUILayout.Height(30) });
            withHeight.Add(Entry(10, 10, Margins(3, 6, 0, 0)));
            withHeight.Add(Entry(10, 10, Margins(5, 4, 0, 0)));
            withHeight.CalcWidth();
            Assert.AreEqual(new[] { 0, 0 }, new[] { withHeight.margin.left, withHeight.margin.right });
            Assert.AreEqual(19f, withHeight.minWidth, "a height option keeps the margins inside, as padding");
        }

        [Test]
        public void OptionsSetTheRange()
        {
            object[][] cases =
            {
                // options, min width, max width, stretch width
                new object[] { new[] { GUILayout.Width(40), GUILayout.MinWidth(60) }, 60f, 60f, 0 },
                new object[] { new[] { GUILayout.MinWidth(60), GUILayout.MaxWidth(30) }, 30f, 30f, 0 },
                new object[] { new[] { GUILayout.MaxWidth(80), GUILayout.ExpandWidth(true) }, 20f, 80f, 1 },
            };
            foreach (object[] c in cases)
            {
                GUILayoutEntry e = new GUILayoutEntry(20, 20, 0, 0, GUIStyle.none, (GUILayoutOption[])c[0]);
                Assert.AreEqual(new object[] { c[1], c[2], c[3] }, new object[] { e.minWidth, e.maxWidth, e.stretchWidth });
            }
        }

        [Test]
        public void OptionsCarryTheirKindAndValue()
        {
            Assert.AreEqual(6, GUILayoutProbe.Kind(GUILayout.ExpandWidth(false)));
            Assert.AreEqual(0, GUILayoutProbe.Value(GUILayout.ExpandWidth(false)));
            Assert.AreEqual(1, GUILayoutProbe.Value(GUILayout.ExpandHeight(true)));
            Assert.AreEqual(5, GUILayoutProbe.Kind(GUILayout.MaxHeight(3)));
            Assert.AreEqual(3f, GUILayoutProbe.Value(GUILayout.MaxHeight(3)));
        }

        [Test]
        public void ScrollGroupViewIsTheContent()
        {
            ScrollGroup g = new ScrollGroup();
            GUIStyle bar = new GUIStyle();
            bar.fixedWidth = bar.fixedHeight = 15;
            g.horizontalScrollbar = g.verticalScrollbar = bar;
            g.Add(new GUILayoutEntry(100, 100, 500, 500, GUIStyle.none));
            g.CalcWidth();
            g.SetHorizontal(0, 200);
            g.CalcHeight();
            Assert.AreEqual(500f, g.contentMinHeight);
            Assert.AreEqual(32f, g.minHeight);
            g.SetVertical(0, 300);
            Assert.AreEqual(500f, g.viewHeight);
            Assert.AreEqual(300f, g.rect.height);
            Assert.AreEqual(185f, g.viewWidth, "the vertical bar takes its width");
        }

        [Test]
        public void GridSizesByRowsAndMargins()
        {
            GUIStyle button = Margins(4, 4, 4, 4);
            button.fixedWidth = 30;
            button.fixedHeight = 20;
            GUIContent[] contents = new GUIContent[5];
            for (int i = 0; i < contents.Length; ++i)
                contents[i] = new GUIContent("b" + i);
            GridEntry grid = new GridEntry(contents, 2, button, null);
            Assert.AreEqual(3, grid.rows);
            Assert.AreEqual(68f, grid.minHeight, "3 rows of 20 and 2 gaps of 4");
            Assert.AreEqual(64f, grid.minWidth, "2 columns of 30 and one gap of 4");
        }

        [Test]
        public void AspectEntryFollowsItsWidth()
        {
            AspectEntry e = new AspectEntry(2, null);
            e.SetHorizontal(0, 100);
            e.CalcHeight();
            Assert.AreEqual(50f, e.minHeight);
            Assert.AreEqual(50f, e.maxHeight);
        }

        [Test]
        public void CursorPastTheEndThrowsAndFreshLastLogs()
        {
            GUILayoutGroup g = Horizontal(0, Entry(1, 1));
            Rect last = new Rect();
            ScriptLog.Expect(() => last = g.GetLast(), GUITexts.LayoutGetLastFirst);
            Assert.AreEqual(new Rect(0, 0, 1, 1), last);
            g.GetNext();
            Assert.Throws<ArgumentException>(() => g.GetNext());
            Assert.Throws<ArgumentException>(() => g.PeekNext());
        }

        [Test]
        public void StylesMeasureFixedSizesAndPadding()
        {
            GUIContent text = new GUIContent("Feed");
            GUIStyle fixedStyle = new GUIStyle();
            fixedStyle.fixedWidth = 40;
            fixedStyle.fixedHeight = 30;
            Assert.AreEqual(new Vector2(40, 30), fixedStyle.CalcSize(text));
            Assert.AreEqual(30f, fixedStyle.CalcHeight(text, 5));
            float min, max;
            fixedStyle.CalcMinMaxWidth(text, out min, out max);
            Assert.AreEqual(new[] { 40f, 40f }, new[] { min, max });

            GUIStyle imageOnly = new GUIStyle();
            imageOnly.imagePosition = 2;
            imageOnly.padding.left = 3;
            imageOnly.padding.right = 5;
            imageOnly.padding.top = 7;
            imageOnly.padding.bottom = 9;
            Assert.AreEqual(new Vector2(8, 16), imageOnly.CalcSize(text), "no image: the padding alone");
            Assert.IsFalse(imageOnly.isHeightDependentOnWidth);
            imageOnly.imagePosition = 0;
            imageOnly.wordWrap = true;
            Assert.IsTrue(imageOnly.isHeightDependentOnWidth);
            imageOnly.fixedHeight = 10;
            Assert.IsFalse(imageOnly.isHeightDependentOnWidth);
        }

        [Test]
        public void WrongBoxedValueIsAnInvalidCast()
        {
            GUILayoutOption wrong = GUILayout.Width(3);
            typeof(GUILayoutOption).GetField("value", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance).SetValue(wrong, 3);
            Assert.Throws<InvalidCastException>(() => new GUILayoutEntry(0, 0, 0, 0, GUIStyle.none, new[] { wrong }));
        }
    }
}
