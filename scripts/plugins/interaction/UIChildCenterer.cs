// Snaps a scroll view so that one of this object's children sits in the
// middle of the view: the child nearest to where the current fling would come
// to rest, or one page on when the finger travelled beyond the threshold.
using System;
using NorvaEngine;

public class UIChildCenterer : MonoBehaviour
{
    public UIHookCallback onFinished;
    public Action<GameObject> onCenter;
    public UIScrollArea scrollView;
    public float springStrength = 8f;
    public float nextPageThreshold;
    [NonSerialized] GameObject centered;

    public GameObject centeredObject { get { return centered; } }

    public void OnValidate() { nextPageThreshold = Mathf.Abs(nextPageThreshold); }

    public void OnEnable()
    {
        if (scrollView != null)
            scrollView.recenterer = this;
        Resnap();
    }

    public void OnDisable()
    {
        if (scrollView != null)
            scrollView.recenterer = null;
    }

    void OnBarDragFinished()
    {
        if (enabled)
            Resnap();
    }

    public void Resnap()
    {
        if (scrollView == null)
        {
            scrollView = UITools.FindInParents<UIScrollArea>(gameObject);
            if (scrollView == null)
            {
                Debug.LogWarning(GetType() + " needs a " + typeof(UIScrollArea) + " on its object or a parent", this);
                enabled = false;
                return;
            }
            if (scrollView.horizontalBar != null)
                scrollView.horizontalBar.onDragEnd = OnBarDragFinished;
            if (scrollView.verticalBar != null)
                scrollView.verticalBar.onDragEnd = OnBarDragFinished;
        }
        UIPanel panel = scrollView.GetPanel();
        Transform t = transform;
        if (panel == null || t.childCount == 0)
            return;
        Vector3[] corners = panel.GetWorldCorners();
        Vector3 centre = (corners[0] + corners[2]) * 0.5f;
        Vector3 velocity = scrollView.GetGlide() * scrollView.glideStrength;
        Vector3 travel = UIMath.SpringDamp(ref velocity, 9f, 2f);
        Vector3 pick = centre - travel * 0.01f;
        float best = float.MaxValue;
        Transform chosen = null;
        int index = 0;
        for (int i = 0; i < t.childCount; ++i)
        {
            Transform child = t.GetChild(i);
            if (!child.gameObject.activeInHierarchy)
                continue;
            float d = (child.position - pick).sqrMagnitude;
            if (d < best)
            {
                best = d;
                chosen = child;
                index = i;
            }
        }
        if (nextPageThreshold > 0f && UICamera.activePointer != null && centered != null && chosen != null &&
            centered.transform == chosen)
        {
            Vector2 moved = UICamera.activePointer.totalMove;
            float delta;
            if (scrollView.axes == UIScrollArea.Axes.Horizontal)
                delta = moved.x;
            else if (scrollView.axes == UIScrollArea.Axes.Vertical)
                delta = moved.y;
            else
                delta = moved.magnitude;
            if (delta > nextPageThreshold && index > 0)
                chosen = t.GetChild(index - 1);
            else if (delta < -nextPageThreshold && index < t.childCount - 1)
                chosen = t.GetChild(index + 1);
        }
        SnapTo(chosen, centre);
    }

    public void SnapTo(Transform target)
    {
        if (scrollView != null && scrollView.GetPanel() != null)
        {
            Vector3[] corners = scrollView.GetPanel().GetWorldCorners();
            SnapTo(target, (corners[0] + corners[2]) * 0.5f);
        }
    }

    void SnapTo(Transform target, Vector3 panelCentre)
    {
        UIPanel panel = scrollView != null ? scrollView.GetPanel() : null;
        if (target != null && panel != null)
        {
            centered = target.gameObject;
            Transform pt = panel.transform;
            Vector3 offset = pt.InverseTransformPoint(target.position) - pt.InverseTransformPoint(panelCentre);
            if (!scrollView.AllowsHorizontal())
                offset.x = 0f;
            if (!scrollView.AllowsVertical())
                offset.y = 0f;
            offset.z = 0f;
            UIPanelGlide.Begin(panel.gameObject, pt.localPosition - offset, springStrength).onFinished = onFinished;
        }
        else
            centered = null;
        if (onCenter != null)
            onCenter(centered);
    }
}
