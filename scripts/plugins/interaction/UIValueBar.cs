// A progress bar and the base of the kit's sliders: a value in 0..1, snapped
// to a number of steps when it has them, shown by filling or cropping a
// foreground widget and placing a thumb; each change of the shown value is
// announced with the bar published while its callbacks run.
using System;
using System.Collections.Generic;
using NorvaEngine;

public class UIValueBar : UIControlBase
{
    public enum Direction
    {
        Rightward = 0,
        Leftward = 1,
        Upward = 2,
        Downward = 3,
    }

    public static UIValueBar current;

    public Action onDragEnd;
    public Transform thumb;
    public UIWidget background;
    public UIWidget foreground;
    [NonSerialized] Transform cachedTransform;
    [NonSerialized] protected Camera cachedCamera;
    public List<UIEventHook> onChange = new List<UIEventHook>();
    public float rawValue = 1f;
    public Direction direction = Direction.Rightward;
    [NonSerialized] protected bool dirty;
    [NonSerialized] protected float dragOffset;
    public int stepCount;

    public float GetValue()
    {
        if (stepCount < 2)
            return rawValue;
        float steps = stepCount - 1;
        return (float)Math.Round(rawValue * steps, MidpointRounding.ToEven) / steps;
    }

    // A change within one step is neither shown nor announced; a change made
    // from inside another bar's callbacks is shown but not announced.
    public void SetValue(float v)
    {
        float c = Mathf.Clamp01(v);
        if (c == rawValue)
            return;
        float before = GetValue();
        rawValue = c;
        if (before == GetValue())
            return;
        Refresh();
        if (current == null && UITools.IsActiveAndEnabled(this) && UIEventHook.IsValid(onChange))
            Announce();
    }

    protected void Announce() { UIAnnouncement.Run(ref current, this, onChange); }

    public UIWidget GetForeground() { return foreground; }

    public void SetForeground(UIWidget w)
    {
        if (foreground == w)
            return;
        foreground = w;
        dirty = true;
    }

    public UIWidget GetBackground() { return background; }

    public void SetBackground(UIWidget w)
    {
        if (background == w)
            return;
        background = w;
        dirty = true;
    }

    public Direction GetDirection() { return direction; }

    public void SetDirection(Direction d)
    {
        if (direction == d)
            return;
        direction = d;
        Refresh();
    }

    public bool IsHorizontal() { return direction == Direction.Rightward || direction == Direction.Leftward; }

    public bool IsInverted() { return direction == Direction.Leftward || direction == Direction.Downward; }

    public float GetAlpha()
    {
        if (foreground != null)
            return foreground.GetAlpha();
        return background != null ? background.GetAlpha() : 1f;
    }

    public void SetAlpha(float a)
    {
        SetWidgetAlpha(foreground, a);
        SetWidgetAlpha(background, a);
        if (thumb != null)
            SetWidgetAlpha(thumb.GetComponent<UIWidget>(), a);
    }

    static void SetWidgetAlpha(UIWidget w, float a)
    {
        if (w == null)
            return;
        w.SetAlpha(a);
        bool visible = w.GetAlpha() > 0.001f;
        Collider c = w.GetComponent<Collider>();
        if (c != null)
        {
            c.enabled = visible;
            return;
        }
        Collider2D c2 = w.GetComponent<Collider2D>();
        if (c2 != null)
            c2.enabled = visible;
    }

    public Transform GetCachedTransform()
    {
        if (cachedTransform == null)
            cachedTransform = transform;
        return cachedTransform;
    }

    public Camera GetCachedCamera()
    {
        if (cachedCamera == null)
            cachedCamera = UITools.FindCameraForLayer(gameObject.layer);
        return cachedCamera;
    }

    public virtual void Refresh()
    {
        dirty = false;
        float v = GetValue();
        if (foreground != null)
        {
            UISpriteBase s = foreground as UISpriteBase;
            if (s != null && s.GetFillKind() == UISpriteFillKind.PartialFill)
            {
                UISpriteFillDirection fd = s.GetFillDirection();
                if (fd == UISpriteFillDirection.AlongX || fd == UISpriteFillDirection.AlongY)
                {
                    s.SetFillDirection(IsHorizontal() ? UISpriteFillDirection.AlongX : UISpriteFillDirection.AlongY);
                    s.SetFillInverted(IsInverted());
                }
                s.SetFillAmount(v);
            }
            else
            {
                switch (direction)
                {
                    case Direction.Leftward: foreground.SetDrawRegion(new Vector4(1f - v, 0f, 1f, 1f)); break;
                    case Direction.Upward: foreground.SetDrawRegion(new Vector4(0f, 0f, 1f, v)); break;
                    case Direction.Downward: foreground.SetDrawRegion(new Vector4(0f, 1f - v, 1f, 1f)); break;
                    default: foreground.SetDrawRegion(new Vector4(0f, 0f, v, 1f)); break;
                }
                foreground.enabled = v > 0.001f;
            }
        }
        if (thumb != null && (foreground != null || background != null))
        {
            UIWidget w = foreground != null ? foreground : background;
            Vector3[] local = w.GetLocalCorners();
            Vector3 c0 = local[0], c1 = local[1], c2 = local[2], c3 = local[3];
            Vector4 border = w.GetBorder();
            c0.x += border.x;
            c1.x += border.x;
            c2.x -= border.z;
            c3.x -= border.z;
            c0.y += border.y;
            c3.y += border.y;
            c1.y -= border.w;
            c2.y -= border.w;
            Transform t = w.GetCachedTransform();
            c0 = t.TransformPoint(c0);
            c1 = t.TransformPoint(c1);
            c2 = t.TransformPoint(c2);
            c3 = t.TransformPoint(c3);
            Vector3 from, to;
            if (IsHorizontal())
            {
                from = Vector3.Lerp(c0, c1, 0.5f);
                to = Vector3.Lerp(c2, c3, 0.5f);
            }
            else
            {
                from = Vector3.Lerp(c0, c3, 0.5f);
                to = Vector3.Lerp(c1, c2, 0.5f);
            }
            PlaceThumb(Vector3.Lerp(from, to, IsInverted() ? 1f - v : v));
        }
    }

    public void PlaceThumb(Vector3 worldPosition)
    {
        Transform parent = thumb.parent;
        if (parent != null)
        {
            Vector3 local = parent.InverseTransformPoint(worldPosition);
            local.x = Mathf.Round(local.x);
            local.y = Mathf.Round(local.y);
            local.z = 0f;
            if (Vector3.Distance(local, thumb.localPosition) > 0.001f)
                thumb.localPosition = local;
        }
        else if (Vector3.Distance(worldPosition, thumb.position) > 0.00001f)
            thumb.position = worldPosition;
    }

    public float ValueAtScreenPoint(Vector2 screenPosition)
    {
        Transform t = GetCachedTransform();
        Plane plane = new Plane(t.rotation * new Vector3(0f, 0f, -1f), t.position);
        Camera cam = GetCachedCamera();
        if (cam == null)
            return GetValue();
        Ray ray = cam.ScreenPointToRay(screenPosition);
        float distance;
        if (!plane.Raycast(ray, out distance))
            return GetValue();
        return ValueAtLocalPoint(t.InverseTransformPoint(ray.GetPoint(distance)));
    }

    public virtual float ValueAtLocalPoint(Vector2 p)
    {
        if (foreground == null)
            return GetValue();
        Vector3[] corners = foreground.GetLocalCorners();
        Vector3 c0 = corners[0];
        Vector3 size = corners[2] - c0;
        float f = IsHorizontal() ? (p.x - c0.x) / size.x : (p.y - c0.y) / size.y;
        return IsInverted() ? 1f - f : f;
    }

    protected virtual void OnBarStart() { }

    protected virtual void UpgradeLegacy() { }

    protected void Start()
    {
        UpgradeLegacy();
        if (Application.isPlaying)
        {
            if (background != null)
                background.fitCollider = true;
            OnBarStart();
            if (current == null && onChange != null)
                Announce();
        }
        Refresh();
    }

    protected void Update()
    {
        if (dirty)
            Refresh();
    }

    protected void OnValidate()
    {
        if (UITools.IsActiveAndEnabled(this))
        {
            UpgradeLegacy();
            dirty = true;
            rawValue = Mathf.Clamp01(rawValue);
            stepCount = Mathf.Clamp(stepCount, 0, 20);
            Refresh();
            return;
        }
        rawValue = Mathf.Clamp01(rawValue);
        stepCount = Mathf.Clamp(stepCount, 0, 20);
    }
}
