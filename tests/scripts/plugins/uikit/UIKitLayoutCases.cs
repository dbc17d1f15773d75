// The UI kit's layouts in the real engine: the cell grid and the table on
// plain children and children holding solid quads, the child centerer and the
// recycling list inside a clipped scroll view, read back as positions and
// callback logs the native test compares with values worked out by hand.
using System.Collections.Generic;
using System.Globalization;
using NorvaEngine;

namespace UIKitTests
{
    public static class UIKitLayoutCases
    {
        static readonly List<string> log = new List<string>();

        static string F(float v) { return UIKitCases.F(v); }

        static string Take()
        {
            string text = string.Join(" ", log.ToArray());
            log.Clear();
            return text;
        }

        static string Positions(Transform t)
        {
            List<string> parts = new List<string>();
            for (int i = 0; i < t.childCount; ++i)
            {
                Vector3 p = t.GetChild(i).localPosition;
                parts.Add("(" + F(p.x) + ", " + F(p.y) + ")");
            }
            return string.Join(" ", parts.ToArray());
        }

        static TestQuadWidget Quad(GameObject parent, string name, int w, int h)
        {
            TestQuadWidget q = UITools.CreateChild<TestQuadWidget>(parent);
            q.name = name;
            q.material = UIKitCases.SolidMaterial("layout");
            q.width = w;
            q.height = h;
            return q;
        }

        // Grid: "children perLine cellW cellH pivot" of plain children.
        static UICellGrid grid;

        public static void BuildGrid(string setup)
        {
            string[] p = setup.Split(' ');
            log.Clear();
            GameObject go = UIKitCases.Root("Grid");
            for (int i = 0, n = int.Parse(p[0]); i < n; ++i)
                UITools.CreateChild(go).name = "Cell" + i;
            grid = go.AddComponent<UICellGrid>();
            grid.cellsPerLine = int.Parse(p[1]);
            grid.cellWidth = float.Parse(p[2], CultureInfo.InvariantCulture);
            grid.cellHeight = float.Parse(p[3], CultureInfo.InvariantCulture);
            grid.pivot = (UIPivot)int.Parse(p[4]);
            grid.repositionHandlers = () => log.Add("laid out");
        }

        public static string Grid() { return Positions(grid.transform) + " | " + grid.enabled + " " + Take(); }

        // Requests and what was laid out by the time the case returns.
        public static string RequestGrid(string times)
        {
            for (int i = 0, n = int.Parse(times); i < n; ++i)
                grid.RequestReposition(true);
            return grid.enabled + " " + Take();
        }

        public static string GridChild(string index)
        {
            Transform t = grid.GetChild(int.Parse(index));
            return t != null ? t.name : "none";
        }

        // Table: "columns name:w:h ..." children each holding one quad.
        static UITableLayout table;

        public static void BuildTable(string setup)
        {
            string[] p = setup.Split(' ');
            GameObject root = UIKitCases.Root("TableRoot");
            root.AddComponent<UIPanel>();
            GameObject go = UITools.CreateChild(root);
            go.name = "Table";
            for (int i = 1; i < p.Length; ++i)
            {
                string[] cell = p[i].Split(':');
                GameObject c = UITools.CreateChild(go);
                c.name = cell[0];
                Quad(c, cell[0] + "Quad", int.Parse(cell[1]), int.Parse(cell[2]));
            }
            table = go.AddComponent<UITableLayout>();
            table.columns = int.Parse(p[0]);
        }

        public static string Table() { return Positions(table.transform); }

        // A horizontal scroll view 200 x 100 clipping around (centre, 0), its
        // items 80 x 40 at x = 0, 100, ... on a holder.
        static UIScrollArea view;
        static GameObject items;

        static void BuildView(int count, float centre)
        {
            log.Clear();
            GameObject go = UIKitCases.Root("LayoutView");
            UIPanel panel = go.AddComponent<UIPanel>();
            panel.clipping = UIClipping.SoftClip;
            panel.softBorder = Vector2.zero;
            panel.clipRegion = new Vector4(centre, 0f, 200f, 100f);
            view = go.AddComponent<UIScrollArea>();
            items = UITools.CreateChild(go);
            items.name = "Items";
            for (int i = 0; i < count; ++i)
            {
                TestQuadWidget q = Quad(items, "Item" + i, 80, 40);
                q.transform.localPosition = new Vector3(100f * i, 0f, 0f);
            }
        }

        static UIChildCenterer centerer;
        static readonly UICamera.MouseOrTouch touch = new UICamera.MouseOrTouch();

        public static string BuildCenterer(string threshold)
        {
            BuildView(5, 0f);
            centerer = items.AddComponent<UIChildCenterer>();
            centerer.onCenter = go => log.Add("centred " + (go != null ? go.name : "null"));
            centerer.nextPageThreshold = float.Parse(threshold, CultureInfo.InvariantCulture);
            // Enabling snapped once already, before the callback was set.
            centerer.Resnap();
            return Snapped();
        }

        // The chosen child, the spring's target, then the view taken there.
        static string Snapped()
        {
            UIPanelGlide glide = view.GetComponent<UIPanelGlide>();
            string text = Take();
            if (glide == null || !glide.enabled)
                return text + " no spring";
            text += " to " + F(glide.target.x);
            glide.enabled = false;
            Vector3 p = view.transform.localPosition;
            view.transform.localPosition = glide.target;
            Vector2 clip = view.GetPanel().GetClipOffset();
            view.GetPanel().SetClipOffset(clip.x - (glide.target.x - p.x), clip.y - (glide.target.y - p.y));
            return text;
        }

        // A release after the finger travelled dx since the press.
        public static string Flick(string dx)
        {
            UICamera.activePointer = touch;
            touch.totalMove = new Vector2(float.Parse(dx, CultureInfo.InvariantCulture), 0f);
            centerer.Resnap();
            UICamera.activePointer = null;
            return Snapped();
        }

        // A click on an item that carries a click centerer.
        public static string ClickItem(string index)
        {
            GameObject item = items.transform.GetChild(int.Parse(index)).gameObject;
            UITools.GetOrAddComponent<UIClickCenterer>(item).HandleClick();
            return Snapped();
        }

        public static string HideItems()
        {
            for (int i = 0; i < items.transform.childCount; ++i)
                items.transform.GetChild(i).gameObject.SetActive(false);
            centerer.Resnap();
            return Snapped();
        }

        // Recycling list: "lowest highest" on the holder of five items, the
        // view's centre on the middle item.
        static UIRecyclingList list;

        public static void BuildRecycling(string range)
        {
            string[] p = range.Split(' ');
            BuildView(5, 200f);
            view.keepInView = false;
            list = items.AddComponent<UIRecyclingList>();
            list.cullOutside = false;
            list.lowestIndex = int.Parse(p[0]);
            list.highestIndex = int.Parse(p[1]);
            list.fillItemCallback = (go, position, real) => log.Add(go.name + ":" + position + ":" + real);
        }

        public static string Recycled() { return Positions(items.transform) + " | " + Take() + " | keep in view " + view.keepInView; }

        public static string ScrollBy(string dx)
        {
            view.MoveContentBy(new Vector3(-float.Parse(dx, CultureInfo.InvariantCulture), 0f, 0f));
            return Recycled();
        }
    }
}
