// Lays the children of its object out in rows and columns whose sizes follow
// their contents: each column as wide as its widest cell, each row as tall as
// its tallest, with a margin round every cell. Cells start at the left edge of
// their column and are centred in their row.
using System;
using System.Collections.Generic;
using NorvaEngine;

public class UITableLayout : UIControlBase
{
    public enum Growth
    {
        Down = 0,
        Up = 1,
    }

    public enum Ordering
    {
        None = 0,
        ByName = 1,
        ByPositionX = 2,
        ByPositionY = 3,
        Custom = 4,
    }

    public Action repositionHandlers;
    public Comparison<Transform> customOrder;
    [NonSerialized] public UIPanel panel;
    public int columns;
    public Growth growth = Growth.Down;
    public Ordering ordering = Ordering.None;
    public UIPivot anchorPivot = UIPivot.TopLeft;
    public bool skipsInactive = true;
    public bool keepInPanel;
    public Vector2 cellMargin = Vector2.zero;
    [NonSerialized] protected bool initDone;
    [NonSerialized] public bool repositionPending;

    public void RequestReposition(bool now)
    {
        if (!now)
            return;
        repositionPending = true;
        enabled = true;
    }

    // The cell grid's orders: the two enumerations number them alike.
    public List<Transform> ChildrenInOrder() { return UICellGrid.OrderedChildren(transform, skipsInactive, (int)ordering, customOrder, SortCustom); }

    protected virtual void SortCustom(List<Transform> list) { list.Sort(UICellGrid.CompareByName); }

    public virtual void Reposition()
    {
        if (Application.isPlaying && !initDone && UITools.IsActiveAndEnabled(this))
        {
            repositionPending = true;
            return;
        }
        if (!initDone)
            Init();
        repositionPending = false;
        List<Transform> children = ChildrenInOrder();
        if (children.Count > 0)
            Layout(children);
        if (keepInPanel)
            UICellGrid.KeepInside(panel, transform);
        if (repositionHandlers != null)
            repositionHandlers();
    }

    void Layout(List<Transform> children)
    {
        int n = children.Count;
        int c = columns;
        int k = c > 0 ? c : n;
        int m = c > 0 ? n / c + 1 : 1;
        Bounds[] cells = new Bounds[n];
        Bounds[] cols = new Bounds[k];
        Bounds[] rows = new Bounds[m];
        int x = 0, y = 0;
        for (int i = 0; i < n; ++i)
        {
            Transform t = children[i];
            Bounds b = UIMath.LocalBoundsOfWidgets(t, t, !skipsInactive);
            Vector3 s = t.localScale;
            b.min = Vector3.Scale(b.min, s);
            b.max = Vector3.Scale(b.max, s);
            cells[i] = b;
            cols[x].Encapsulate(b);
            rows[y].Encapsulate(b);
            if (++x >= c && c > 0)
            {
                x = 0;
                ++y;
            }
        }
        x = 0;
        y = 0;
        float xOffset = 0f, yOffset = 0f;
        for (int i = 0; i < n; ++i)
        {
            Transform t = children[i];
            Bounds b = cells[i];
            Bounds col = cols[x];
            Bounds row = rows[y];
            Vector3 p = t.localPosition;
            p.x = xOffset + b.extents.x - b.center.x + (b.min.x - col.min.x) + cellMargin.x;
            if (growth == Growth.Down)
                p.y = -yOffset - b.max.y + (b.size.y - row.size.y) * 0.5f - cellMargin.y;
            else
                p.y = yOffset - b.min.y - (b.size.y - row.size.y) * 0.5f + cellMargin.y;
            t.localPosition = p;
            xOffset += col.size.x + 2f * cellMargin.x;
            if (++x >= c && c > 0)
            {
                x = 0;
                ++y;
                xOffset = 0f;
                yOffset += row.size.y + 2f * cellMargin.y;
            }
        }
        if (anchorPivot == UIPivot.TopLeft)
            return;
        Vector2 f = UIMath.PivotToOffset(anchorPivot);
        Bounds all = UIMath.LocalBoundsOfWidgets(transform, transform);
        UICellGrid.ShiftChildren(transform, Mathf.Lerp(0f, all.size.x, f.x), Mathf.Lerp(-all.size.y, 0f, f.y));
    }

    public virtual void Update()
    {
        if (repositionPending)
            Reposition();
        enabled = false;
    }

    protected virtual void Init()
    {
        initDone = true;
        panel = UITools.FindInParents<UIPanel>(gameObject);
    }

    public virtual void Start()
    {
        Init();
        Reposition();
        enabled = false;
    }

    public void OnValidate()
    {
        if (!Application.isPlaying && UITools.IsActiveAndEnabled(this))
            Reposition();
    }
}
