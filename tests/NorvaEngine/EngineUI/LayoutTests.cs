// Rows, columns and grids, the content fitter and the overrides, the aspect
// ratio keeper: rects after a layout pass of the canvas rebuild registry.
using NUnit.Framework;
using NorvaEngine.UI;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class LayoutTests
    {
        readonly Made made = new Made();

        [TearDown]
        public void DestroyMade()
        {
            made.DestroyAll();
            Canvas.ForceUpdateCanvases();
        }

        // Pivot at the top-left, so a placed child's anchored position is (left inset, -top inset).
        RectTransform Rect(string name, RectTransform parent, Vector2 size)
        {
            RectTransform rect = made.Keep(new GameObject(name)).AddComponent<RectTransform>();
            if (parent != null)
                rect.SetParent(parent, false);
            rect.pivot = new Vector2(0f, 1f);
            rect.sizeDelta = size;
            return rect;
        }

        RectTransform Sized(RectTransform parent, float min, float preferred, float flexible)
        {
            RectTransform child = Rect("Child", parent, Vector2.zero);
            LayoutOverrides sizes = child.gameObject.AddComponent<LayoutOverrides>();
            sizes.widthMin = min;
            sizes.widthPreferred = preferred;
            sizes.widthFlexible = flexible;
            return child;
        }

        static void Lay(RectTransform root)
        {
            LayoutRebuildEntry.RequestLayout(root);
            Canvas.ForceUpdateCanvases();
        }

        static string Placed(RectTransform parent)
        {
            string text = "";
            for (int i = 0; i < parent.childCount; i++)
            {
                RectTransform child = (RectTransform)parent.GetChild(i);
                text += (i > 0 ? " " : "") + child.anchoredPosition.x + "+" + child.rect.width;
            }
            return text;
        }

        // width of the row, expand, alignment, then (min, preferred, flexible) of three children.
        [TestCase(330f, false, TextAnchor.UpperLeft, 0f, 100f, 0f, "5+100 115+100 225+100")]
        [TestCase(330f, true, TextAnchor.UpperLeft, 0f, 100f, 0f, "5+100 115+100 225+100")]
        [TestCase(360f, true, TextAnchor.UpperLeft, 0f, 100f, 0f, "5+110 125+110 245+110")]
        [TestCase(180f, false, TextAnchor.UpperLeft, 50f, 100f, 0f, "5+50 65+50 125+50")]
        [TestCase(255f, false, TextAnchor.UpperLeft, 50f, 100f, 0f, "5+75 90+75 175+75")]
        [TestCase(430f, false, TextAnchor.UpperCenter, 0f, 100f, 0f, "55+100 165+100 275+100")]
        [TestCase(430f, false, TextAnchor.UpperRight, 0f, 100f, 0f, "105+100 215+100 325+100")]
        public void ARowPlacesItsChildren(float width, bool expand, TextAnchor alignment, float min, float preferred, float flexible, string expected)
        {
            RectTransform root = Rect("Row", null, new Vector2(width, 40f));
            RowLayoutGroup row = root.gameObject.AddComponent<RowLayoutGroup>();
            row.padding = new RectOffset(5, 5, 0, 0);
            row.spacing = 10f;
            row.expandChildWidth = expand;
            row.alignment = alignment;
            for (int i = 0; i < 3; i++)
                Sized(root, min, preferred, flexible);
            Lay(root);
            Assert.AreEqual(2f * 5f + 2f * 10f + 3f * min, row.widthMin);
            Assert.AreEqual(330f, row.widthPreferred);
            Assert.AreEqual(expected, Placed(root));
        }

        [Test]
        public void AColumnStacksDownwardsAndSkipsInactiveAndExcludedChildren()
        {
            RectTransform root = Rect("Column", null, new Vector2(50f, 200f));
            ColumnLayoutGroup column = root.gameObject.AddComponent<ColumnLayoutGroup>();
            column.expandChildHeight = false;
            RectTransform[] children = new RectTransform[4];
            for (int i = 0; i < 4; i++)
            {
                children[i] = Rect("Child", root, new Vector2(7f, 7f));
                children[i].gameObject.AddComponent<LayoutOverrides>().heightPreferred = 30f;
            }
            children[1].gameObject.SetActive(false);
            Lay(root);
            children[2].GetComponent<LayoutOverrides>().excludeFromLayout = true;
            Canvas.ForceUpdateCanvases();
            Assert.AreEqual(60f, column.heightPreferred);
            Assert.AreEqual(new Vector2(0f, 0f), children[0].anchoredPosition);
            Assert.AreEqual(new Vector2(0f, -30f), children[3].anchoredPosition);
            Assert.AreEqual(50f, children[3].rect.width);
            // Never placed.
            Assert.AreEqual(new Vector2(7f, 7f), children[1].sizeDelta);
        }

        RectTransform Grid(int count, Vector2 size, out CellGridLayoutGroup grid)
        {
            RectTransform root = Rect("Grid", null, size);
            grid = root.gameObject.AddComponent<CellGridLayoutGroup>();
            for (int i = 0; i < count; i++)
                Rect("Cell", root, Vector2.zero).pivot = new Vector2(0.5f, 0.5f);
            return root;
        }

        // A cell's column and row from the top-left, from its centre.
        static string Cells(RectTransform root)
        {
            string text = "";
            for (int i = 0; i < root.childCount; i++)
            {
                Vector2 p = ((RectTransform)root.GetChild(i)).anchoredPosition;
                text += (i > 0 ? " " : "") + (p.x - 50f) / 100f + "," + (-p.y - 50f) / 100f;
            }
            return text;
        }

        [TestCase(GridStartCorner.TopLeft, GridFillAxis.RowsFirst, "0,0 1,0 2,0 0,1 1,1 2,1 0,2")]
        [TestCase(GridStartCorner.BottomRight, GridFillAxis.RowsFirst, "2,2 1,2 0,2 2,1 1,1 0,1 2,0")]
        [TestCase(GridStartCorner.TopLeft, GridFillAxis.ColumnsFirst, "0,0 0,1 0,2 1,0 1,1 1,2 2,0")]
        public void SevenCellsInAGridThreeWide(GridStartCorner corner, GridFillAxis fill, string expected)
        {
            CellGridLayoutGroup grid;
            RectTransform root = Grid(7, new Vector2(300f, 300f), out grid);
            grid.firstCorner = corner;
            grid.fillAxis = fill;
            Lay(root);
            Assert.AreEqual(expected, Cells(root));
            Assert.AreEqual(300f, grid.heightPreferred);
            Assert.AreEqual(new Vector2(100f, 100f), ((RectTransform)root.GetChild(6)).sizeDelta);
        }

        [TestCase(GridCountRule.FixedRows, 2, 5, 300f, 200f)]
        [TestCase(GridCountRule.FixedColumns, 2, 5, 200f, 300f)]
        [TestCase(GridCountRule.Free, 2, 5, 300f, 200f)]
        public void FixedCountsDecideTheOtherAxis(GridCountRule rule, int fixedCount, int cells, float width, float height)
        {
            CellGridLayoutGroup grid;
            RectTransform root = Grid(cells, new Vector2(300f, 300f), out grid);
            grid.countRule = rule;
            grid.fixedCount = fixedCount;
            Lay(root);
            Assert.AreEqual(width, grid.widthPreferred);
            Assert.AreEqual(height, grid.heightPreferred);
        }

        [Test]
        public void ACellOfNoLengthDoesNotFail()
        {
            CellGridLayoutGroup grid;
            RectTransform root = Grid(3, new Vector2(300f, 300f), out grid);
            grid.cellSize = Vector2.zero;
            Lay(root);
            Assert.AreEqual(0f, ((RectTransform)root.GetChild(2)).anchoredPosition.x);
        }

        [TestCase(FitRule.UsePreferred, -1f, 120f)]
        [TestCase(FitRule.UsePreferred, 50f, 50f)]
        [TestCase(FitRule.UseMinimum, -1f, 0f)]
        [TestCase(FitRule.Keep, 50f, 80f)]
        public void AFitterTakesTheReportedSize(FitRule rule, float overridePreferred, float expected)
        {
            RectTransform rect = Rect("Fitted", null, new Vector2(80f, 80f));
            rect.gameObject.AddComponent<TestLayoutElement>().width = 120f;
            rect.gameObject.AddComponent<LayoutOverrides>().widthPreferred = overridePreferred;
            rect.gameObject.AddComponent<ContentFitter>().widthRule = rule;
            Lay(rect);
            Assert.AreEqual(expected, rect.rect.width);
            Assert.AreEqual(80f, rect.rect.height);
        }

        [Test]
        public void SettingAnOverrideToItsValueRequestsNoLayout()
        {
            RectTransform root = Rect("Row", null, new Vector2(100f, 40f));
            root.gameObject.AddComponent<TestLayoutContainer>();
            LayoutOverrides sizes = Rect("Child", root, Vector2.zero).gameObject.AddComponent<LayoutOverrides>();
            sizes.widthPreferred = 50f;
            Canvas.ForceUpdateCanvases();
            EventLog.Lines.Clear();
            sizes.widthPreferred = 50f;
            Canvas.ForceUpdateCanvases();
            Assert.AreEqual("", EventLog.Text());
            sizes.widthPreferred = 60f;
            Canvas.ForceUpdateCanvases();
            Assert.AreEqual("Row:h,Row:v", EventLog.Text());
        }

        [TestCase(AspectRule.WidthDrivesHeight, 100f, 40f, 100f, 50f)]
        [TestCase(AspectRule.HeightDrivesWidth, 40f, 100f, 200f, 100f)]
        [TestCase(AspectRule.FitInsideParent, 10f, 10f, 200f, 100f)]
        [TestCase(AspectRule.CoverParent, 10f, 10f, 400f, 200f)]
        public void TheKeeperHoldsRatioTwo(AspectRule rule, float width, float height, float expectedWidth, float expectedHeight)
        {
            RectTransform parent = Rect("Parent", null, new Vector2(400f, 100f));
            RectTransform rect = Rect("Kept", parent, new Vector2(width, height));
            AspectRatioKeeper keeper = rect.gameObject.AddComponent<AspectRatioKeeper>();
            keeper.ratio = 2f;
            keeper.rule = rule;
            Assert.AreEqual(new Vector2(expectedWidth, expectedHeight), rect.rect.size);
        }

        [Test]
        public void WithoutARectParentTheParentModesStretchToNothing()
        {
            RectTransform rect = Rect("Kept", null, new Vector2(30f, 20f));
            AspectRatioKeeper keeper = rect.gameObject.AddComponent<AspectRatioKeeper>();
            keeper.ratio = 2f;
            keeper.rule = AspectRule.CoverParent;
            Assert.AreEqual(Vector2.zero, rect.sizeDelta);
            Assert.AreEqual(Vector2.zero, rect.anchorMin);
            Assert.AreEqual(Vector2.one, rect.anchorMax);
        }
    }
}
