// A handful of item objects standing in for an endless row or column inside a
// scroll view: laid out at a fixed spacing, and whenever the panel's clipping
// moves, every child more than half the list's length from the visible
// centre goes to the other end and is filled with the data of its new real
// index. An index range stops the wrapping at the ends of the data.
using System;
using System.Collections.Generic;
using NorvaEngine;

public class UIRecyclingList : MonoBehaviour
{
    public Action<GameObject, int, int> fillItemCallback;
    public int itemSpacing = 100;
    public bool cullOutside = true;
    public int lowestIndex;
    public int highestIndex;

    [NonSerialized] protected Transform cachedTransform;
    [NonSerialized] protected UIPanel cachedPanel;
    [NonSerialized] protected UIScrollArea scrollView;
    [NonSerialized] protected List<Transform> children = new List<Transform>();
    [NonSerialized] protected bool horizontal;
    [NonSerialized] protected bool firstFill = true;

    public virtual void Start()
    {
        SortByName();
        WrapItems();
        if (scrollView != null)
            scrollView.GetPanel().clipMovedCallback = OnPanelMoved;
        firstFill = false;
    }

    public virtual void OnPanelMoved(UIPanel panel) { WrapItems(); }

    public void OnValidate()
    {
        if (highestIndex < lowestIndex)
            highestIndex = lowestIndex;
    }

    bool FindScrollView()
    {
        cachedTransform = transform;
        cachedPanel = UITools.FindInParents<UIPanel>(gameObject);
        scrollView = cachedPanel != null ? UIScrollArea.On(cachedPanel.gameObject) : null;
        if (scrollView == null)
            return false;
        if (scrollView.axes == UIScrollArea.Axes.Horizontal)
            horizontal = true;
        else if (scrollView.axes == UIScrollArea.Axes.Vertical)
            horizontal = false;
        else
            return false;
        return true;
    }

    public void SortByName() { Sort(true); }

    public void SortByPosition() { Sort(false); }

    void Sort(bool byName)
    {
        if (!FindScrollView())
            return;
        children.Clear();
        for (int i = 0; i < cachedTransform.childCount; ++i)
            children.Add(cachedTransform.GetChild(i));
        if (byName)
            children.Sort(UICellGrid.CompareByName);
        else if (horizontal)
            children.Sort(UICellGrid.CompareByX);
        else
            children.Sort(UICellGrid.CompareByY);
        for (int i = 0; i < children.Count; ++i)
            children[i].localPosition = horizontal ? new Vector3(i * itemSpacing, 0f, 0f) : new Vector3(0f, -i * itemSpacing, 0f);
    }

    bool InRange(int real) { return lowestIndex == highestIndex || (lowestIndex <= real && real <= highestIndex); }

    public void WrapItems()
    {
        if (cachedPanel == null || scrollView == null)
            return;
        int a = horizontal ? 0 : 1;
        float half = itemSpacing * children.Count * 0.5f;
        float full = half * 2f;
        Vector3[] corners = cachedPanel.GetWorldCorners();
        Vector3 c0 = cachedTransform.InverseTransformPoint(corners[0]);
        Vector3 c2 = cachedTransform.InverseTransformPoint(corners[2]);
        Vector3 centre = Vector3.Lerp(c0, c2, 0.5f);
        float low = c0[a] - itemSpacing;
        float high = c2[a] + itemSpacing;
        bool allInRange = true;
        Vector2 clip = cachedPanel.GetClipOffset();
        for (int i = 0; i < children.Count; ++i)
        {
            Transform t = children[i];
            float d = t.localPosition[a] - centre[a];
            if (d < -half || d > half)
            {
                Vector3 candidate = t.localPosition;
                candidate[a] += d < -half ? full : -full;
                int real = Mathf.RoundToInt(candidate[a] / itemSpacing);
                if (InRange(real))
                {
                    t.localPosition = candidate;
                    FillItem(t, i);
                    d = candidate[a] - centre[a];
                }
                else
                    allInRange = false;
            }
            else if (firstFill)
                FillItem(t, i);
            if (cullOutside)
            {
                float shown = d + clip[a] - cachedTransform.localPosition[a];
                if (!UICamera.IsObjectPressed(t.gameObject))
                    UITools.SetActive(t.gameObject, shown > low && shown < high, false);
            }
        }
        scrollView.keepInView = !allInRange;
    }

    protected virtual void FillItem(Transform item, int position)
    {
        if (fillItemCallback == null)
            return;
        float along = scrollView.axes == UIScrollArea.Axes.Vertical ? item.localPosition.y : item.localPosition.x;
        fillItemCallback(item.gameObject, position, Mathf.RoundToInt(along / itemSpacing));
    }
}
