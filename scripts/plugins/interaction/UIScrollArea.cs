// The kit's scroll view. It sits on a clipped panel's object: scrolling moves
// that object (the content, every widget below it) and shifts the panel's clip
// offset the other way, so the clip region stays put on screen while the
// content slides under it. This half holds the model: content bounds, whether
// the view may scroll, keeping the content in view, the scroll bars and
// placement by fractions. Touch, wheel and per-frame motion are in
// UIScrollArea.Motion.cs.
using System;
using NorvaEngine;

public partial class UIScrollArea : MonoBehaviour
{
    public enum Axes
    {
        Horizontal = 0,
        Vertical = 1,
        Both = 2,
        Custom = 3,
    }

    public enum ReleaseMotion
    {
        None = 0,
        Glide = 1,
        GlideAndSpring = 2,
    }

    public enum BarVisibility
    {
        Always = 0,
        WhenScrollable = 1,
        WhileDragging = 2,
    }

    public static readonly GrowList<UIScrollArea> activeViews = new GrowList<UIScrollArea>();

    // A dragging touch id of none.
    public const int NoTouch = -10;

    public Axes axes = Axes.Horizontal;
    public ReleaseMotion releaseMotion = ReleaseMotion.GlideAndSpring;
    public bool keepInView = true;
    public bool lockWhenFits;
    public bool gradualDragStart = true;
    public bool edgeResistance = true;
    public float wheelFactor = 0.25f;
    public float glideStrength = 35f;
    public BarVisibility barVisibility = BarVisibility.WhenScrollable;
    public UIValueBar horizontalBar;
    public UIValueBar verticalBar;
    public Vector2 customAxes = new Vector2(1f, 0f);
    public UIPivot resetPivot = UIPivot.TopLeft;
    public Vector3 legacyScale = new Vector3(1f, 0f, 0f);
    public Vector2 legacyResetPosition = Vector2.zero;
    public Action onDragBegin;
    public Action onDragEnd;
    public Action onGlide;
    public Action onRest;

    [NonSerialized] public UIChildCenterer recenterer;
    [NonSerialized] protected Transform cachedTransform;
    [NonSerialized] protected UIPanel panel;
    [NonSerialized] protected Plane dragPlane;
    [NonSerialized] protected Vector3 lastWorldPosition;
    [NonSerialized] protected bool pressed;
    [NonSerialized] protected Vector3 momentum = Vector3.zero;
    [NonSerialized] protected float wheelAccumulator;
    [NonSerialized] protected Bounds contentBounds;
    [NonSerialized] protected bool boundsValid;
    [NonSerialized] protected bool shouldMove;
    [NonSerialized] protected bool ignoreBarCallbacks;
    [NonSerialized] protected int draggingTouch = NoTouch;
    [NonSerialized] protected Vector2 dragStartOffset = Vector2.zero;
    [NonSerialized] protected bool dragStarted;

    public UIPanel GetPanel() { return panel; }

    public bool IsDragging() { return pressed && dragStarted; }

    public virtual Bounds GetContentBounds()
    {
        if (!boundsValid)
        {
            boundsValid = true;
            Transform t = CachedTransform();
            contentBounds = UIMath.LocalBoundsOfWidgets(t, t);
        }
        return contentBounds;
    }

    public void MarkBoundsDirty() { boundsValid = false; }

    public bool AllowsHorizontal()
    {
        return axes == Axes.Horizontal || axes == Axes.Both || (axes == Axes.Custom && customAxes.x != 0f);
    }

    public bool AllowsVertical()
    {
        return axes == Axes.Vertical || axes == Axes.Both || (axes == Axes.Custom && customAxes.y != 0f);
    }

    public virtual bool NeedsHorizontalScroll()
    {
        float size = GetContentBounds().size.x;
        if (panel.clipping == UIClipping.SoftClip)
            size += panel.softBorder.x * 2f;
        return Mathf.RoundToInt(size - panel.width) > 0;
    }

    public virtual bool NeedsVerticalScroll()
    {
        float size = GetContentBounds().size.y;
        if (panel.clipping == UIClipping.SoftClip)
            size += panel.softBorder.y * 2f;
        return Mathf.RoundToInt(size - panel.height) > 0;
    }

    // Without lockWhenFits a view always scrolls; with it only content that
    // reaches beyond the clip region along an allowed axis does. A clip size
    // of 0 stands for the whole screen along that axis.
    public virtual bool CanScroll()
    {
        if (!lockWhenFits)
            return true;
        Vector4 clip = panel.GetFinalClipRegion();
        Bounds b = GetContentBounds();
        float hx = clip.z == 0f ? Screen.width : clip.z * 0.5f;
        float hy = clip.w == 0f ? Screen.height : clip.w * 0.5f;
        if (AllowsHorizontal() && (b.min.x < clip.x - hx || b.max.x > clip.x + hx))
            return true;
        if (AllowsVertical() && (b.min.y < clip.y - hy || b.max.y > clip.y + hy))
            return true;
        return false;
    }

    public Vector3 GetGlide() { return momentum; }

    public void SetGlide(Vector3 value)
    {
        momentum = value;
        shouldMove = true;
    }

    public void ConstrainToView(bool instant) { ConstrainToView(instant, true, true); }

    public bool ConstrainToView(bool instant, bool horizontal, bool vertical)
    {
        Bounds b = GetContentBounds();
        Vector3 offset = panel.GetContainOffset(b.min, b.max);
        if (!horizontal)
            offset.x = 0f;
        if (!vertical)
            offset.y = 0f;
        if (offset.sqrMagnitude <= 0.1f)
            return false;
        if (!instant && releaseMotion == ReleaseMotion.GlideAndSpring)
        {
            Vector3 target = CachedTransform().localPosition + offset;
            target.x = Mathf.Round(target.x);
            target.y = Mathf.Round(target.y);
            UIPanelGlide.Begin(panel.gameObject, target, 8f);
        }
        else
        {
            MoveContentBy(offset);
            if (Mathf.Abs(offset.x) > 0.01f)
                momentum.x = 0f;
            if (Mathf.Abs(offset.y) > 0.01f)
                momentum.y = 0f;
            if (Mathf.Abs(offset.z) > 0.01f)
                momentum.z = 0f;
            wheelAccumulator = 0f;
        }
        return true;
    }

    public void StopSpring()
    {
        UIPanelGlide glide = GetComponent<UIPanelGlide>();
        if (glide != null)
            glide.enabled = false;
    }

    public void SyncBars() { SyncBars(true); }

    public virtual void SyncBars(bool recalculateBounds)
    {
        if (panel == null)
            return;
        if (horizontalBar == null && verticalBar == null)
        {
            if (recalculateBounds)
                boundsValid = false;
            return;
        }
        if (recalculateBounds)
        {
            boundsValid = false;
            shouldMove = CanScroll();
        }
        Bounds b = GetContentBounds();
        Vector4 clip = panel.GetFinalClipRegion();
        bool soft = panel.clipping == UIClipping.SoftClip;
        if (horizontalBar != null && b.min.x < b.max.x)
        {
            float half = HalfViewExtent(clip.z, soft ? panel.softBorder.x : 0f);
            SyncBar(horizontalBar, clip.x - half - b.min.x, b.max.x - (clip.x + half), b.max.x - b.min.x, 2f * half, false);
        }
        if (verticalBar != null && b.min.y < b.max.y)
        {
            float half = HalfViewExtent(clip.w, soft ? panel.softBorder.y : 0f);
            SyncBar(verticalBar, clip.y - half - b.min.y, b.max.y - (clip.y + half), b.max.y - b.min.y, 2f * half, true);
        }
    }

    // Half the clip extent on an even whole number of units, less the soft
    // border.
    static float HalfViewExtent(float extent, float softness)
    {
        int n = Mathf.RoundToInt(extent);
        if ((n & 1) != 0)
            n -= 1;
        return Mathf.Round(n * 0.5f) - softness;
    }

    public void SyncBar(UIValueBar bar, float contentMin, float contentMax, float contentSize, float viewSize, bool inverted)
    {
        if (bar == null)
            return;
        ignoreBarCallbacks = true;
        try
        {
            bool fits = viewSize >= contentSize;
            float a, b;
            if (!fits)
            {
                a = Mathf.Clamp01(contentMin / contentSize);
                b = Mathf.Clamp01(contentMax / contentSize);
            }
            else
            {
                a = Mathf.Clamp01(-contentMin / contentSize);
                b = Mathf.Clamp01(-contentMax / contentSize);
            }
            float slack = a + b;
            if (inverted)
                bar.SetValue(slack > 0.001f ? 1f - a / slack : 0f);
            else
                bar.SetValue(slack > 0.001f ? a / slack : 1f);
            if (fits && contentSize > 0f)
            {
                a = Mathf.Clamp01(a / contentSize);
                b = Mathf.Clamp01(b / contentSize);
                slack = a + b;
            }
            UIScrollSlider slider = bar as UIScrollSlider;
            if (slider != null)
                slider.SetBarSize(1f - slack);
        }
        finally
        {
            ignoreBarCallbacks = false;
        }
    }

    // x 0 puts the content's left edge at the view's, 1 its right edge; y 0
    // the top, 1 the bottom.
    public virtual void SetScrollFraction(float x, float y, bool updateBars)
    {
        if (panel == null)
            panel = GetComponent<UIPanel>();
        StopSpring();
        Bounds b = GetContentBounds();
        if (b.min.x == b.max.x || b.min.y == b.max.y)
            return;
        Vector4 clip = panel.GetFinalClipRegion();
        float hx = clip.z * 0.5f;
        float hy = clip.w * 0.5f;
        float left = b.min.x + hx;
        float right = b.max.x - hx;
        float bottom = b.min.y + hy;
        float top = b.max.y - hy;
        if (panel.clipping == UIClipping.SoftClip)
        {
            left -= panel.softBorder.x;
            right += panel.softBorder.x;
            bottom -= panel.softBorder.y;
            top += panel.softBorder.y;
        }
        float ox = Mathf.Lerp(left, right, x);
        float oy = Mathf.Lerp(top, bottom, y);
        bool h = AllowsHorizontal();
        bool v = AllowsVertical();
        if (!updateBars)
        {
            Transform t = CachedTransform();
            Vector3 p = t.localPosition;
            if (h)
                p.x += clip.x - ox;
            if (v)
                p.y += clip.y - oy;
            t.localPosition = p;
        }
        Vector4 baseRegion = panel.clipRegion;
        float cx = h ? ox : clip.x;
        float cy = v ? oy : clip.y;
        panel.SetClipOffset(cx - baseRegion.x, cy - baseRegion.y);
        if (updateBars)
            SyncBars(draggingTouch == NoTouch);
    }

    public void ResetToPivot()
    {
        if (!UITools.IsActiveAndEnabled(this))
            return;
        boundsValid = false;
        Vector2 p = UIMath.PivotToOffset(resetPivot);
        SetScrollFraction(p.x, 1f - p.y, false);
        SetScrollFraction(p.x, 1f - p.y, true);
    }

    // Called by the panel when its base clip region changes.
    public void ApplyBarValues()
    {
        if (ignoreBarCallbacks || (horizontalBar == null && verticalBar == null))
            return;
        ignoreBarCallbacks = true;
        try
        {
            boundsValid = false;
            Vector2 p = UIMath.PivotToOffset(resetPivot);
            float x = horizontalBar != null ? horizontalBar.GetValue() : p.x;
            float y = verticalBar != null ? verticalBar.GetValue() : 1f - p.y;
            SetScrollFraction(x, y, false);
            SyncBars(true);
        }
        finally
        {
            ignoreBarCallbacks = false;
        }
    }

    public void OnBarChanged()
    {
        if (ignoreBarCallbacks)
            return;
        ignoreBarCallbacks = true;
        try
        {
            float x = horizontalBar != null ? horizontalBar.GetValue() : 0f;
            float y = verticalBar != null ? verticalBar.GetValue() : 0f;
            SetScrollFraction(x, y, false);
        }
        finally
        {
            ignoreBarCallbacks = false;
        }
    }

    public virtual void MoveContentBy(Vector3 offset)
    {
        Transform t = CachedTransform();
        t.localPosition += offset;
        Vector2 clip = panel.GetClipOffset();
        panel.SetClipOffset(clip.x - offset.x, clip.y - offset.y);
        SyncBars(false);
    }

    public void MoveContentByWorld(Vector3 offset)
    {
        Transform t = CachedTransform();
        MoveContentBy(t.InverseTransformPoint(offset) - t.InverseTransformPoint(Vector3.zero));
    }

    protected Transform CachedTransform()
    {
        if (cachedTransform == null)
            cachedTransform = transform;
        return cachedTransform;
    }

    public virtual void Awake()
    {
        cachedTransform = transform;
        panel = GetComponent<UIPanel>();
        if (panel != null && panel.clipping == UIClipping.None)
            panel.Clipping = UIClipping.ConstrainOnly;
        if (axes != Axes.Custom && legacyScale.sqrMagnitude > 0.001f)
        {
            if (legacyScale.x == 1f && legacyScale.y == 0f)
                axes = Axes.Horizontal;
            else if (legacyScale.x == 0f && legacyScale.y == 1f)
                axes = Axes.Vertical;
            else if (legacyScale.x == 1f && legacyScale.y == 1f)
                axes = Axes.Both;
            else
            {
                axes = Axes.Custom;
                customAxes = new Vector2(legacyScale.x, legacyScale.y);
            }
            legacyScale = Vector3.zero;
        }
        if (resetPivot == UIPivot.TopLeft && (legacyResetPosition.x != 0f || legacyResetPosition.y != 0f))
        {
            resetPivot = UIMath.OffsetToPivot(legacyResetPosition.x, 1f - legacyResetPosition.y);
            legacyResetPosition = Vector2.zero;
        }
    }

    public virtual void OnEnable() { activeViews.Append(this); }

    public virtual void OnDisable() { activeViews.RemoveValue(this); }

    public virtual void Start()
    {
        if (!Application.isPlaying)
            return;
        StartBar(horizontalBar, barVisibility == BarVisibility.Always || NeedsHorizontalScroll());
        StartBar(verticalBar, barVisibility == BarVisibility.Always || NeedsVerticalScroll());
    }

    void StartBar(UIValueBar bar, bool shown)
    {
        if (bar == null)
            return;
        UIEventHook.Add(bar.onChange, OnBarChanged);
        bar.SetAlpha(shown ? 1f : 0f);
    }

    // The panel, the panel glide and the spring mover reach the view on
    // their object through these.
    public static UIScrollArea On(GameObject go) { return go != null ? go.GetComponent<UIScrollArea>() : null; }
}
