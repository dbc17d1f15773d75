// The panel's clip region: soft clipping for the batch shaders, the
// visibility tests, the panel's own corners, sides and anchoring, keeping
// content inside the region, and finding the panel that draws a transform.
using NorvaEngine;

public partial class UIPanel
{
    public UIClipping Clipping
    {
        get { return clipping; }
        set
        {
            if (clipping == value)
                return;
            areaChanged = true;
            clipping = value;
            matrixFrame = -1;
        }
    }

    public Vector4 ClipRegion
    {
        get { return clipRegion; }
        set { SetClipRegion(value); }
    }

    public Vector2 SoftBorder
    {
        get { return softBorder; }
        set
        {
            if (softBorder != value)
                softBorder = value;
        }
    }

    public Vector2 GetClipOffset() { return clipOffset; }

    public void SetClipOffset(float x, float y)
    {
        if (Mathf.Abs(clipOffset.x - x) <= 0.001f && Mathf.Abs(clipOffset.y - y) <= 0.001f)
            return;
        clipOffset = new Vector2(x, y);
        InvalidateClipping();
        if (clipMovedCallback != null)
            clipMovedCallback(this);
    }

    public void SetClipRegion(Vector4 v)
    {
        if (Mathf.Abs(clipRegion.x - v.x) <= 0.001f && Mathf.Abs(clipRegion.y - v.y) <= 0.001f &&
            Mathf.Abs(clipRegion.z - v.z) <= 0.001f && Mathf.Abs(clipRegion.w - v.w) <= 0.001f)
            return;
        areaChanged = true;
        cullResumeTime = cullResumeTime == 0f ? 0.001f : UIClock.Time() + 0.15f;
        clipRegion = v;
        matrixFrame = -1;
        UIScrollArea view = UIScrollArea.On(gameObject);
        if (view != null)
            view.ApplyBarValues();
        if (clipMovedCallback != null)
            clipMovedCallback(this);
    }

    public void SetClipRegion(float x, float y, float width, float height) { SetClipRegion(new Vector4(x, y, width, height)); }

    public Vector2 GetViewSize()
    {
        if (clipping != UIClipping.None)
            return new Vector2(clipRegion.z, clipRegion.w);
        return UITools.GetScreenSize();
    }

    public float width { get { return GetViewSize().x; } }

    public float height { get { return GetViewSize().y; } }

    public Vector4 GetFinalClipRegion()
    {
        Vector2 size = GetViewSize();
        if (clipping != UIClipping.None)
            return new Vector4(clipRegion.x + clipOffset.x, clipRegion.y + clipOffset.y, size.x, size.y);
        return new Vector4(0f, 0f, size.x, size.y);
    }

    public int GetClipCount()
    {
        int count = 0;
        for (UIPanel p = this; p != null; p = p.parentPanel)
            if (p.clipping == UIClipping.SoftClip)
                ++count;
        return count;
    }

    public bool HasSoftClipChain() { return GetClipCount() != 0; }

    public bool IsSoftClip() { return clipping == UIClipping.SoftClip; }

    public void InvalidateClipping()
    {
        areaChanged = true;
        matrixFrame = -1;
        cullResumeTime = cullResumeTime == 0f ? 0.001f : UIClock.Time() + 0.15f;
        for (int i = 0; i < panels.count; ++i)
        {
            UIPanel p = panels[i];
            if (!ReferenceEquals(p, this) && ReferenceEquals(p.parentPanel, this))
                p.InvalidateClipping();
        }
    }

    public void RefreshPanelMatrix()
    {
        int frame = Time.frameCount;
        if (matrixFrame == frame)
            return;
        matrixFrame = frame;
        worldToLocal = cachedTransform.worldToLocalMatrix;
        Vector2 half = GetViewSize() * 0.5f;
        float cx = clipOffset.x + clipRegion.x;
        float cy = clipOffset.y + clipRegion.y;
        clipMin = new Vector2(cx - half.x, cy - half.y);
        clipMax = new Vector2(cx + half.x, cy + half.y);
    }

    public bool IsVisible(Vector3 worldPoint)
    {
        if (alpha < 0.001f)
            return false;
        if (clipping == UIClipping.None || clipping == UIClipping.ConstrainOnly)
            return true;
        RefreshPanelMatrix();
        Vector3 q = worldToLocal.MultiplyPoint3x4(worldPoint);
        if (q.x < clipMin.x || q.y < clipMin.y || q.x > clipMax.x || q.y > clipMax.y)
            return false;
        return true;
    }

    public bool IsVisible(Vector3 a, Vector3 b, Vector3 c, Vector3 d)
    {
        RefreshPanelMatrix();
        a = worldToLocal.MultiplyPoint3x4(a);
        b = worldToLocal.MultiplyPoint3x4(b);
        c = worldToLocal.MultiplyPoint3x4(c);
        d = worldToLocal.MultiplyPoint3x4(d);
        scratchFloats[0] = Mathf.Min(Mathf.Min(a.x, b.x), Mathf.Min(c.x, d.x));
        scratchFloats[1] = Mathf.Max(Mathf.Max(a.x, b.x), Mathf.Max(c.x, d.x));
        scratchFloats[2] = Mathf.Min(Mathf.Min(a.y, b.y), Mathf.Min(c.y, d.y));
        scratchFloats[3] = Mathf.Max(Mathf.Max(a.y, b.y), Mathf.Max(c.y, d.y));
        if (scratchFloats[1] < clipMin.x || scratchFloats[3] < clipMin.y)
            return false;
        if (clipMax.x < scratchFloats[0] || clipMax.y < scratchFloats[2])
            return false;
        return true;
    }

    public bool IsVisible(UIWidget w)
    {
        Vector3[] corners = null;
        for (UIPanel p = this; p != null; p = p.parentPanel)
        {
            if ((p.clipping == UIClipping.None || p.clipping == UIClipping.ConstrainOnly) && !w.hideWhenOutside)
                continue;
            if (corners == null)
                corners = w.GetWorldCorners();
            if (!p.IsVisible(corners[0], corners[1], corners[2], corners[3]))
                return false;
        }
        return true;
    }

    public bool ContainsPanelOf(UIWidget w)
    {
        if (w == null || w.panel == null)
            return false;
        for (UIPanel p = this; p != null; p = p.parentPanel)
        {
            if (p == w.panel)
                return true;
            if (!p.HasSoftClipChain())
                return false;
        }
        return false;
    }

    void ClipRect(out float x0, out float y0, out float x1, out float y1)
    {
        x0 = clipOffset.x + clipRegion.x - 0.5f * clipRegion.z;
        y0 = clipOffset.y + clipRegion.y - 0.5f * clipRegion.w;
        x1 = x0 + clipRegion.z;
        y1 = y0 + clipRegion.w;
    }

    public override Vector3[] GetLocalCorners()
    {
        if (clipping != UIClipping.None)
        {
            float x0, y0, x1, y1;
            ClipRect(out x0, out y0, out x1, out y1);
            cornerBuffer[0] = new Vector3(x0, y0, 0f);
            cornerBuffer[1] = new Vector3(x0, y1, 0f);
            cornerBuffer[2] = new Vector3(x1, y1, 0f);
            cornerBuffer[3] = new Vector3(x1, y0, 0f);
            return cornerBuffer;
        }
        Vector3[] world = GetWorldCorners();
        Transform t = cachedTransform;
        for (int i = 0; i < 4; ++i)
            world[i] = t.InverseTransformPoint(world[i]);
        return world;
    }

    public override Vector3[] GetWorldCorners()
    {
        if (clipping != UIClipping.None)
        {
            Vector3[] local = GetLocalCorners();
            Transform t = cachedTransform;
            for (int i = 0; i < 4; ++i)
                local[i] = t.TransformPoint(local[i]);
            return local;
        }
        Camera camera = GetAnchorCamera();
        Vector3[] corners;
        if (camera != null)
            corners = UITools.GetCameraCorners(camera, GetCameraRayDistance());
        else
        {
            Vector2 size = GetViewSize();
            float hw = size.x * 0.5f;
            float hh = size.y * 0.5f;
            cornerBuffer[0] = new Vector3(-hw, -hh, 0f);
            cornerBuffer[1] = new Vector3(-hw, hh, 0f);
            cornerBuffer[2] = new Vector3(hw, hh, 0f);
            cornerBuffer[3] = new Vector3(hw, -hh, 0f);
            corners = cornerBuffer;
        }
        if (offsetByPosition)
        {
            Vector3 p = cachedTransform.position;
            for (int i = 0; i < 4; ++i)
                corners[i] += p;
        }
        return corners;
    }

    public override Vector3[] GetSideMidpoints(Transform relativeTo)
    {
        if (clipping != UIClipping.None)
        {
            float x0, y0, x1, y1;
            ClipRect(out x0, out y0, out x1, out y1);
            float mx = (x0 + x1) * 0.5f;
            float my = (y0 + y1) * 0.5f;
            Transform t = cachedTransform;
            cornerBuffer[0] = t.TransformPoint(x0, my, 0f);
            cornerBuffer[1] = t.TransformPoint(mx, y1, 0f);
            cornerBuffer[2] = t.TransformPoint(x1, my, 0f);
            cornerBuffer[3] = t.TransformPoint(mx, y0, 0f);
            if (relativeTo != null)
                for (int i = 0; i < 4; ++i)
                    cornerBuffer[i] = relativeTo.InverseTransformPoint(cornerBuffer[i]);
            return cornerBuffer;
        }
        Camera camera = GetAnchorCamera();
        if (camera != null && offsetByPosition)
        {
            Vector3[] sides = UITools.GetCameraSides(camera, GetCameraRayDistance());
            Vector3 p = cachedTransform.position;
            for (int i = 0; i < 4; ++i)
            {
                sides[i] += p;
                if (relativeTo != null)
                    sides[i] = relativeTo.InverseTransformPoint(sides[i]);
            }
            return sides;
        }
        return base.GetSideMidpoints(relativeTo);
    }

    public override bool CanBeAnchored() { return clipping != UIClipping.None; }

    public override void PlaceRect(float x, float y, float w, float h)
    {
        int fw = (Mathf.FloorToInt(w + 0.5f) >> 1) << 1;
        int fh = (Mathf.FloorToInt(h + 0.5f) >> 1) << 1;
        float cx = Mathf.Floor(x + 0.5f);
        float cy = Mathf.Floor(y + 0.5f);
        if (fw < 2)
            fw = 2;
        if (fh < 2)
            fh = 2;
        SetClipRegion(cx, cy, fw, fh);
        if (IsAnchored())
            RetargetAnchors(x, y, w, h);
    }

    static float LerpU(float a, float b, float t) { return a * (1f - t) + b * t; }

    float Edge(UIAnchorPoint anchor, Transform up, bool horizontal)
    {
        Vector3[] sides = anchor.GetTargetSides(up);
        if (sides != null)
            return horizontal ? LerpU(sides[0].x, sides[2].x, anchor.relative) + anchor.absolute
                              : LerpU(sides[3].y, sides[1].y, anchor.relative) + anchor.absolute;
        Vector3 q = GetLocalPosition(anchor, up);
        return (horizontal ? q.x : q.y) + anchor.absolute;
    }

    public override void ApplyAnchors()
    {
        if (clipping == UIClipping.None)
            return;
        Transform t = cachedTransform;
        Transform up = t.parent;
        Vector2 view = GetViewSize();
        Vector3 pos = t.localPosition;
        float left, right, bottom, top;
        if (leftAnchor.target == bottomAnchor.target && leftAnchor.target == rightAnchor.target &&
            leftAnchor.target == topAnchor.target)
        {
            Vector3[] sides = leftAnchor.GetTargetSides(up);
            if (sides != null)
            {
                left = LerpU(sides[0].x, sides[2].x, leftAnchor.relative) + leftAnchor.absolute;
                right = LerpU(sides[0].x, sides[2].x, rightAnchor.relative) + rightAnchor.absolute;
                bottom = LerpU(sides[3].y, sides[1].y, bottomAnchor.relative) + bottomAnchor.absolute;
                top = LerpU(sides[3].y, sides[1].y, topAnchor.relative) + topAnchor.absolute;
            }
            else
            {
                Vector3 q = GetLocalPosition(leftAnchor, up);
                left = q.x + leftAnchor.absolute;
                bottom = q.y + bottomAnchor.absolute;
                right = q.x + rightAnchor.absolute;
                top = q.y + topAnchor.absolute;
            }
        }
        else
        {
            float cx = pos.x + clipOffset.x + clipRegion.x;
            float cy = pos.y + clipOffset.y + clipRegion.y;
            left = leftAnchor.target ? Edge(leftAnchor, up, true) : cx - view.x * 0.5f;
            right = rightAnchor.target ? Edge(rightAnchor, up, true) : cx + view.x * 0.5f;
            bottom = bottomAnchor.target ? Edge(bottomAnchor, up, false) : cy - view.y * 0.5f;
            top = topAnchor.target ? Edge(topAnchor, up, false) : cy + view.y * 0.5f;
        }
        left -= pos.x + clipOffset.x;
        right -= pos.x + clipOffset.x;
        bottom -= pos.y + clipOffset.y;
        top -= pos.y + clipOffset.y;
        float centreX = Mathf.Lerp(left, right, 0.5f);
        float centreY = Mathf.Lerp(bottom, top, 0.5f);
        float w = Mathf.Max(right - left, Mathf.Max(2f, softBorder.x));
        float h = Mathf.Max(top - bottom, Mathf.Max(2f, softBorder.y));
        SetClipRegion(centreX, centreY, w, h);
    }

    public virtual Vector3 GetContainOffset(Vector2 min, Vector2 max)
    {
        Vector4 r = GetFinalClipRegion();
        Vector2 areaMin = new Vector2(r.x - r.z * 0.5f, r.y - r.w * 0.5f);
        Vector2 areaMax = new Vector2(r.x + r.z * 0.5f, r.y + r.w * 0.5f);
        if (keepInsideSoftBorder && clipping == UIClipping.SoftClip)
        {
            areaMin += softBorder;
            areaMax -= softBorder;
        }
        Vector2 o = UIMath.ContainOffset(min, max, areaMin, areaMax);
        return new Vector3(o.x, o.y, 0f);
    }

    public bool ContainTarget(Transform target, ref Bounds bounds, bool immediate)
    {
        Vector3 o = GetContainOffset(bounds.min, bounds.max);
        if (o.sqrMagnitude == 0f)
            return false;
        if (immediate)
        {
            target.localPosition += o;
            bounds.center += o;
            UISpringMover mover = target.GetComponent<UISpringMover>();
            if (mover != null)
                mover.enabled = false;
        }
        else
        {
            UISpringMover mover = UISpringMover.Begin(target.gameObject, target.localPosition + o, 13f);
            mover.ignoreTimeScale = true;
            mover.worldSpace = false;
        }
        return true;
    }

    public bool ContainTarget(Transform target, bool immediate)
    {
        Bounds bounds = UIMath.LocalBoundsOfWidgets(cachedTransform, target);
        return ContainTarget(target, ref bounds, immediate);
    }

    public static UIPanel FindForTransform(Transform t) { return FindForTransform(t, false, -1); }

    public static UIPanel FindForTransform(Transform t, bool create) { return FindForTransform(t, create, -1); }

    public static UIPanel FindForTransform(Transform t, bool create, int layer)
    {
        Transform top = t;
        for (Transform at = t; at != null; at = at.parent)
        {
            UIPanel found = at.GetComponent<UIPanel>();
            if (found != null)
                return found;
            top = at;
        }
        return create ? UITools.CreateScreenRoot(top, false, layer) : null;
    }
}
