// Moving and resizing widgets by whole pixels with their anchors kept
// consistent, the screen-density height, and conversions between the screen,
// the world and the UI's local spaces.
using NorvaEngine;

public static partial class UIMath
{
    public static void ShiftRect(UIRectBase r, float x, float y)
    {
        int ix = Mathf.FloorToInt(x + 0.5f);
        int iy = Mathf.FloorToInt(y + 0.5f);
        Transform t = r.GetCachedTransform();
        t.localPosition += new Vector3(ix, iy, 0f);
        int shifted = 0;
        if (r.leftAnchor.target)
        {
            ++shifted;
            r.leftAnchor.absolute += ix;
        }
        if (r.rightAnchor.target)
        {
            ++shifted;
            r.rightAnchor.absolute += ix;
        }
        if (r.bottomAnchor.target)
        {
            ++shifted;
            r.bottomAnchor.absolute += iy;
        }
        if (r.topAnchor.target)
        {
            ++shifted;
            r.topAnchor.absolute += iy;
        }
        if (shifted != 0)
            r.ApplyAnchorsNow();
    }

    public static void ShiftWidget(UIWidget w, float x, float y) { ShiftRect(w, x, y); }

    public static void MoveEdges(UIWidget w, float left, float bottom, float right, float top)
    {
        MoveEdges(w, left, bottom, right, top, 2, 2, 100000, 100000);
    }

    public static void MoveEdges(UIWidget w, float left, float bottom, float right, float top, int minWidth, int minHeight)
    {
        MoveEdges(w, left, bottom, right, top, minWidth, minHeight, 100000, 100000);
    }

    public static void MoveEdges(UIWidget w, float left, float bottom, float right, float top, int minWidth, int minHeight,
                                 int maxWidth, int maxHeight)
    {
        Vector2 p = w.pivotOffset;
        Transform t = w.GetCachedTransform();
        Quaternion q = t.localRotation;
        int l = Mathf.FloorToInt(left + 0.5f);
        int b = Mathf.FloorToInt(bottom + 0.5f);
        int r = Mathf.FloorToInt(right + 0.5f);
        int tp = Mathf.FloorToInt(top + 0.5f);
        if (p.x == 0.5f && (l == 0 || r == 0))
        {
            l = (l >> 1) << 1;
            r = (r >> 1) << 1;
        }
        if (p.y == 0.5f && (b == 0 || tp == 0))
        {
            b = (b >> 1) << 1;
            tp = (tp >> 1) << 1;
        }
        Vector3 TL = q * new Vector3(l, tp);
        Vector3 TR = q * new Vector3(r, tp);
        Vector3 BL = q * new Vector3(l, b);
        Vector3 BR = q * new Vector3(r, b);
        Vector3 L = q * new Vector3(l, 0f);
        Vector3 R = q * new Vector3(r, 0f);
        Vector3 T = q * new Vector3(0f, tp);
        Vector3 B = q * new Vector3(0f, b);
        Vector3 o = Vector3.zero;
        if (p.x == 0f && p.y == 1f)
            o = TL;
        else if (p.x == 1f && p.y == 0f)
            o = BR;
        else if (p.x == 0f && p.y == 0f)
            o = BL;
        else if (p.x == 1f && p.y == 1f)
            o = TR;
        else if (p.x == 0f && p.y == 0.5f)
            o = L + (T + B) * 0.5f;
        else if (p.x == 1f && p.y == 0.5f)
            o = R + (T + B) * 0.5f;
        else if (p.x == 0.5f && p.y == 1f)
            o = T + (L + R) * 0.5f;
        else if (p.x == 0.5f && p.y == 0f)
            o = B + (L + R) * 0.5f;
        else if (p.x == 0.5f && p.y == 0.5f)
            o = (L + R + T + B) * 0.5f;
        o.z = 0f;
        int minX = System.Math.Max(minWidth, w.GetMinWidth());
        int minY = System.Math.Max(minHeight, w.GetMinHeight());
        int fw = w.width + r - l;
        int fh = w.height + tp - b;
        Vector3 c = Vector3.zero;
        int lw = fw < minX ? minX : (fw > maxWidth ? maxWidth : fw);
        if (lw != fw)
        {
            if (l != 0)
                c.x -= Mathf.Lerp(lw - fw, 0f, p.x);
            else
                c.x += Mathf.Lerp(0f, lw - fw, p.x);
            fw = lw;
        }
        int lh = fh < minY ? minY : (fh > maxHeight ? maxHeight : fh);
        if (lh != fh)
        {
            if (b != 0)
                c.y -= Mathf.Lerp(lh - fh, 0f, p.y);
            else
                c.y += Mathf.Lerp(0f, lh - fh, p.y);
            fh = lh;
        }
        if (p.x == 0.5f)
            fw = (fw >> 1) << 1;
        if (p.y == 0.5f)
            fh = (fh >> 1) << 1;
        Vector3 pos = t.localPosition + o + q * c;
        t.localPosition = pos;
        w.SetDimensions(fw, fh);
        if (w.IsAnchored())
            w.RetargetAnchors(pos.x - p.x * fw, pos.y - p.y * fh, fw, fh);
    }

    public static void ResizeFromPivot(UIWidget w, UIPivot pivot, float x, float y)
    {
        ResizeFromPivot(w, pivot, x, y, 2, 2, 100000, 100000);
    }

    public static void ResizeFromPivot(UIWidget w, UIPivot pivot, float x, float y, int minWidth, int minHeight, int maxWidth,
                                       int maxHeight)
    {
        if (pivot == UIPivot.Center)
        {
            int dx = (Mathf.RoundToInt(x - w.width) >> 1) << 1;
            int dy = (Mathf.RoundToInt(y - w.height) >> 1) << 1;
            if (dx != 0 || dy != 0)
                MoveEdges(w, -dx >> 1, -dy >> 1, dx >> 1, dy >> 1, minWidth, minHeight);
            return;
        }
        Vector3 v = Quaternion.Inverse(w.GetCachedTransform().localRotation) * new Vector3(x, y, 0f);
        switch (pivot)
        {
            case UIPivot.BottomLeft: MoveEdges(w, v.x, v.y, 0f, 0f, minWidth, minHeight, maxWidth, maxHeight); break;
            case UIPivot.Left: MoveEdges(w, v.x, 0f, 0f, 0f, minWidth, minHeight, maxWidth, maxHeight); break;
            case UIPivot.TopLeft: MoveEdges(w, v.x, 0f, 0f, v.y, minWidth, minHeight, maxWidth, maxHeight); break;
            case UIPivot.Top: MoveEdges(w, 0f, 0f, 0f, v.y, minWidth, minHeight, maxWidth, maxHeight); break;
            case UIPivot.TopRight: MoveEdges(w, 0f, 0f, v.x, v.y, minWidth, minHeight, maxWidth, maxHeight); break;
            case UIPivot.Right: MoveEdges(w, 0f, 0f, v.x, 0f, minWidth, minHeight, maxWidth, maxHeight); break;
            case UIPivot.BottomRight: MoveEdges(w, 0f, v.y, v.x, 0f, minWidth, minHeight, maxWidth, maxHeight); break;
            case UIPivot.Bottom: MoveEdges(w, 0f, v.y, 0f, 0f, minWidth, minHeight, maxWidth, maxHeight); break;
        }
    }

    public static int ScaleForScreenDensity(int height)
    {
        float dpi = Screen.dpi;
        if (dpi == 0f)
        {
            int platform = UITools.GetPlatform();
            dpi = platform == 8 || platform == 11 ? 160f : 96f;
        }
        int h = Mathf.RoundToInt(height * (96f / dpi));
        return (h & 1) == 1 ? h + 1 : h;
    }

    public static Vector2 ScreenToLocalPixels(Vector2 position, Transform t)
    {
        Camera camera = UITools.FindCameraForLayer(t.gameObject.layer);
        if (camera == null)
        {
            Debug.LogWarning(UIKitTexts.NoCameraForLayer + t.gameObject.layer);
            return position;
        }
        Vector3 world = camera.ScreenToWorldPoint(new Vector3(position.x, position.y, 0f));
        Vector3 local = t.InverseTransformPoint(world);
        return new Vector2(local.x, local.y);
    }

    public static Vector2 ScreenToParentLocalPixels(Vector2 position, Transform t)
    {
        return ScreenToLocalPixels(position, t.parent != null ? t.parent : t);
    }

    public static Vector3 WorldToUILocal(Vector3 position, Camera worldCamera, Camera uiCamera, Transform t)
    {
        Vector3 v = worldCamera.WorldToViewportPoint(position);
        v = uiCamera.ViewportToWorldPoint(v);
        if (t != null && t.parent != null)
            v = t.parent.InverseTransformPoint(v);
        return v;
    }

    public static void PlaceOverWorldPoint(Transform t, Vector3 position, Camera worldCamera, Camera uiCamera)
    {
        t.localPosition = WorldToUILocal(position, worldCamera, uiCamera, t);
    }

    public static void PlaceOverWorldPoint(Transform t, Vector3 position, Camera worldCamera)
    {
        Camera uiCamera = UITools.FindCameraForLayer(t.gameObject.layer);
        if (uiCamera != null)
            PlaceOverWorldPoint(t, position, worldCamera, uiCamera);
    }

    public static void PlaceOverWorldPoint(Transform t, Transform target)
    {
        Camera worldCamera = UITools.FindCameraForLayer(target.gameObject.layer);
        Camera uiCamera = UITools.FindCameraForLayer(t.gameObject.layer);
        if (worldCamera != null && uiCamera != null)
            PlaceOverWorldPoint(t, target.position, worldCamera, uiCamera);
    }
}
