// A slider whose foreground has a size of its own, the visible fraction of
// scrolled content; the value places the foreground's centre.
using NorvaEngine;

public class UIScrollSlider : UIValueSlider
{
    public float barSize = 1f;
    public float legacyScrollValue;
    public int legacyScrollDirection = 2;

    public float GetLegacyScrollValue() { return GetValue(); }

    public void SetLegacyScrollValue(float v) { SetValue(v); }

    public float GetBarSize() { return barSize; }

    public void SetBarSize(float s)
    {
        float c = Mathf.Clamp01(s);
        if (c == barSize)
            return;
        barSize = c;
        dirty = true;
        if (!UITools.IsActiveAndEnabled(this))
            return;
        if (current == null && onChange != null)
            Announce();
        Refresh();
    }

    protected override void UpgradeLegacy()
    {
        if (legacyScrollDirection == 2)
            return;
        rawValue = legacyScrollValue;
        direction = legacyScrollDirection == 0 ? (legacyInverted ? Direction.Leftward : Direction.Rightward)
                                               : (legacyInverted ? Direction.Upward : Direction.Downward);
        legacyScrollDirection = 2;
    }

    protected override void OnBarStart()
    {
        base.OnBarStart();
        if (foreground != null && foreground.gameObject != gameObject && HasCollider(foreground.gameObject))
        {
            AddThumbCallbacks(foreground.gameObject);
            foreground.fitCollider = true;
        }
    }

    public override float ValueAtLocalPoint(Vector2 p)
    {
        if (foreground == null)
            return base.ValueAtLocalPoint(p);
        float h = Mathf.Clamp01(barSize) * 0.5f;
        Vector3[] corners = foreground.GetLocalCorners();
        Vector3 c0 = corners[0], c1 = corners[1], c2 = corners[2], c3 = corners[3];
        float a, b, at;
        if (IsHorizontal())
        {
            a = Mathf.Lerp(c0.x, c2.x, h);
            b = Mathf.Lerp(c0.x, c2.x, 1f - h);
            at = p.x;
        }
        else
        {
            a = Mathf.Lerp(c0.y, c1.y, h);
            b = Mathf.Lerp(c3.y, c2.y, 1f - h);
            at = p.y;
        }
        float d = b - a;
        if (d == 0f)
            return GetValue();
        return IsInverted() ? (b - at) / d : (at - a) / d;
    }

    public override void Refresh()
    {
        if (foreground == null)
        {
            base.Refresh();
            return;
        }
        dirty = false;
        float h = Mathf.Clamp01(barSize) * 0.5f;
        float centre = Mathf.Lerp(h, 1f - h, GetValue());
        float lo = centre - h;
        float hi = centre + h;
        if (IsHorizontal())
            foreground.SetDrawRegion(IsInverted() ? new Vector4(1f - hi, 0f, 1f - lo, 1f) : new Vector4(lo, 0f, hi, 1f));
        else
            foreground.SetDrawRegion(IsInverted() ? new Vector4(0f, 1f - hi, 1f, 1f - lo) : new Vector4(0f, lo, 1f, hi));
        if (thumb != null)
        {
            Vector4 r = foreground.GetDrawRegion();
            Vector3 middle = new Vector3((r.x + r.z) * 0.5f, (r.y + r.w) * 0.5f, 0f);
            PlaceThumb(foreground.GetCachedTransform().TransformPoint(middle));
        }
    }
}
