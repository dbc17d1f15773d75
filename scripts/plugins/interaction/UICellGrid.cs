// Places the children of its object on a grid of fixed-size cells, row by row
// or column by column, wrapping after a number per line, optionally sorted,
// sprung into place and kept inside the clipping panel. Enabled only for the
// update after a re-layout request, so that several requests in one frame
// lay out once.
using System;
using System.Collections.Generic;
using NorvaEngine;

public class UICellGrid : UIControlBase
{
    public enum Flow
    {
        Horizontal = 0,
        Vertical = 1,
    }

    public enum Order
    {
        None = 0,
        Alphabetic = 1,
        Horizontal = 2,
        Vertical = 3,
        Custom = 4,
    }

    public Action repositionHandlers;
    public Comparison<Transform> customComparer;
    [NonSerialized] public UIPanel panel;
    public Flow flow = Flow.Horizontal;
    public Order order = Order.None;
    public UIPivot pivot = UIPivot.TopLeft;
    public int cellsPerLine;
    public float cellWidth = 200f;
    public float cellHeight = 200f;
    public bool glides;
    public bool skipsInactive = true;
    public bool staysInPanel;
    public bool legacySorted;
    [NonSerialized] public bool repositionPending;
    [NonSerialized] protected bool initDone;

    // The kit's three child orders: by name, by local x ascending, by local
    // y descending.
    public static int CompareByName(Transform a, Transform b) { return string.Compare(a.name, b.name); }

    public static int CompareByX(Transform a, Transform b) { return a.localPosition.x.CompareTo(b.localPosition.x); }

    public static int CompareByY(Transform a, Transform b) { return b.localPosition.y.CompareTo(a.localPosition.y); }

    public void RequestReposition(bool now)
    {
        if (!now)
            return;
        repositionPending = true;
        enabled = true;
    }

    // Every child in sibling order, skipping inactive ones when asked to,
    // then sorted by the grid's order.
    public List<Transform> ChildrenInOrder() { return OrderedChildren(transform, skipsInactive, (int)order, customComparer, Sort); }

    // The children of t in sibling order, without the inactive ones when
    // skipInactive is set, sorted by order: 0 as they are, 1 by name, 2 by
    // local x, 3 by local y downwards, 4 by custom, or by fallback without it.
    public static List<Transform> OrderedChildren(Transform t, bool skipInactive, int order, Comparison<Transform> custom,
                                                  Action<List<Transform>> fallback)
    {
        List<Transform> list = new List<Transform>();
        for (int i = 0; i < t.childCount; ++i)
        {
            Transform child = t.GetChild(i);
            if (skipInactive && (child == null || !child.gameObject.activeInHierarchy))
                continue;
            list.Add(child);
        }
        switch (order)
        {
            case 1: list.Sort(CompareByName); break;
            case 2: list.Sort(CompareByX); break;
            case 3: list.Sort(CompareByY); break;
            case 4:
                if (custom != null)
                    list.Sort(custom);
                else
                    fallback(list);
                break;
        }
        return list;
    }

    public Transform GetChild(int index)
    {
        List<Transform> list = ChildrenInOrder();
        return index >= 0 && index < list.Count ? list[index] : null;
    }

    public int GetIndex(Transform t) { return ChildrenInOrder().IndexOf(t); }

    public void AddChild(Transform t) { AddChild(t, true); }

    public void AddChild(Transform t, bool sort)
    {
        if (t == null)
            return;
        t.parent = transform;
        ResetPosition(ChildrenInOrder());
    }

    public bool RemoveChild(Transform t)
    {
        List<Transform> list = ChildrenInOrder();
        if (!list.Remove(t))
            return false;
        ResetPosition(list);
        return true;
    }

    public virtual void Reposition()
    {
        if (Application.isPlaying && !initDone && UITools.IsActiveAndEnabled(this))
        {
            repositionPending = true;
            return;
        }
        if (legacySorted)
        {
            legacySorted = false;
            if (order == Order.None)
                order = Order.Alphabetic;
        }
        if (!initDone)
            Init();
        ResetPosition(ChildrenInOrder());
        if (staysInPanel)
            KeepInsidePanel();
        if (repositionHandlers != null)
            repositionHandlers();
    }

    protected virtual void Sort(List<Transform> list) { }

    public virtual void Update()
    {
        if (repositionPending)
            Reposition();
        enabled = false;
    }

    public virtual void Start()
    {
        if (!initDone)
            Init();
        bool glide = glides;
        glides = false;
        Reposition();
        glides = glide;
        enabled = false;
    }

    protected virtual void Init()
    {
        initDone = true;
        panel = UITools.FindInParents<UIPanel>(gameObject);
    }

    public void OnValidate()
    {
        if (!Application.isPlaying && UITools.IsActiveAndEnabled(this))
            Reposition();
    }

    protected void ResetPosition(List<Transform> list)
    {
        repositionPending = false;
        int x = 0, y = 0, maxX = 0, maxY = 0;
        bool springs = glides && Application.isPlaying;
        for (int i = 0; i < list.Count; ++i)
        {
            Transform t = list[i];
            float z = t.localPosition.z;
            Vector3 p = flow == Flow.Horizontal ? new Vector3(cellWidth * x, -cellHeight * y, z) : new Vector3(cellWidth * y, -cellHeight * x, z);
            if (springs)
            {
                UISpringMover mover = UISpringMover.Begin(t.gameObject, p, 15f);
                mover.refreshCompanion = true;
                mover.ignoreTimeScale = true;
            }
            else
                t.localPosition = p;
            maxX = Mathf.Max(maxX, x);
            maxY = Mathf.Max(maxY, y);
            if (++x >= cellsPerLine && cellsPerLine > 0)
            {
                x = 0;
                ++y;
            }
        }
        if (pivot == UIPivot.TopLeft)
            return;
        Vector2 f = UIMath.PivotToOffset(pivot);
        float fx, fy;
        if (flow == Flow.Horizontal)
        {
            fx = Mathf.Lerp(0f, maxX * cellWidth, f.x);
            fy = Mathf.Lerp(-maxY * cellHeight, 0f, f.y);
        }
        else
        {
            fx = Mathf.Lerp(0f, maxY * cellWidth, f.x);
            fy = Mathf.Lerp(-maxX * cellHeight, 0f, f.y);
        }
        ShiftChildren(transform, fx, fy);
    }

    // Every child moves back by (fx, fy); one that is springing somewhere has
    // its target moved instead and keeps going.
    public static void ShiftChildren(Transform t, float fx, float fy)
    {
        for (int i = 0; i < t.childCount; ++i)
        {
            Transform child = t.GetChild(i);
            UISpringMover mover = child.GetComponent<UISpringMover>();
            if (mover != null)
            {
                mover.target.x -= fx;
                mover.target.y -= fy;
            }
            else
            {
                Vector3 p = child.localPosition;
                p.x -= fx;
                p.y -= fy;
                child.localPosition = p;
            }
        }
    }

    // Holds a laid-out block inside the clipping panel and refreshes the
    // panel's scroll view.
    public static void KeepInside(UIPanel panel, Transform t)
    {
        if (panel == null)
            return;
        panel.ContainTarget(t, true);
        UIScrollArea view = UIScrollArea.On(panel.gameObject);
        if (view != null)
            view.SyncBars(true);
    }

    protected void KeepInsidePanel() { KeepInside(panel, transform); }
}
