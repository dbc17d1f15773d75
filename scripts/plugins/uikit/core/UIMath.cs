// The kit's numeric helpers: index and angle wrapping, hexadecimal digits and
// colour packing, rectangles between pixels and texture coordinates, the pivot
// table, frame-rate independent springs, distances to quads and the bounds of
// widget hierarchies.
using NorvaEngine;

public static partial class UIMath
{
    public static float LerpUnclamped(float from, float to, float t) { return from * (1f - t) + to * t; }

    public static int ClampIndex(int value, int count)
    {
        if (value < 0)
            return 0;
        return value < count ? value : count - 1;
    }

    public static int WrapIndex(int value, int count)
    {
        if (count <= 0)
            return 0;
        while (value < 0)
            value += count;
        while (value >= count)
            value -= count;
        return value;
    }

    public static float AngleTo180(float angle)
    {
        while (angle > 180f)
            angle -= 360f;
        while (angle < -180f)
            angle += 360f;
        return angle;
    }

    public static float FractionalPart(float value) { return value - Mathf.Floor(value); }

    public static int HexDigitValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return 10 + c - 'a';
        if (c >= 'A' && c <= 'F')
            return 10 + c - 'A';
        return 15;
    }

    public static char HexDigitChar(int digit)
    {
        if (digit > -1 && digit < 10)
            return (char)(48 + digit);
        if (digit > 9 && digit < 16)
            return (char)(55 + digit);
        if (digit > 15)
            return 'F';
        return (char)(48 + digit);
    }

    public static string ToHex2(int value) { return (value & 0xFF).ToString("X2"); }

    public static string ToHex6(int value) { return (value & 0xFFFFFF).ToString("X6"); }

    public static string ToHex8(int value) { return value.ToString("X8"); }

    public static int PackColor(Color c)
    {
        int r = Mathf.RoundToInt(c.r * 255f);
        int g = Mathf.RoundToInt(c.g * 255f);
        int b = Mathf.RoundToInt(c.b * 255f);
        int a = Mathf.RoundToInt(c.a * 255f);
        return (r << 24) | (g << 16) | (b << 8) | a;
    }

    public static Color UnpackColor(uint value) { return UnpackColor((int)value); }

    public static Color UnpackColor(int value)
    {
        const float inv = 0.003921569f;
        return new Color(((value >> 24) & 0xFF) * inv, ((value >> 16) & 0xFF) * inv, ((value >> 8) & 0xFF) * inv, (value & 0xFF) * inv);
    }

    public static string ToBinaryText(int value, int digits)
    {
        System.Text.StringBuilder text = new System.Text.StringBuilder();
        for (int bit = digits - 1; bit >= 0; --bit)
        {
            if (bit == 23 || bit == 15 || bit == 7)
                text.Append(UIKitTexts.BinarySeparator);
            text.Append((value & (1 << bit)) != 0 ? '1' : '0');
        }
        return text.ToString();
    }

    public static Rect PixelRectToUV(Rect r, int width, int height)
    {
        if (width == 0 || height == 0)
            return r;
        float xMin = r.x / width;
        float xMax = (r.x + r.width) / width;
        float yMin = 1f - (r.y + r.height) / height;
        float yMax = 1f - r.y / height;
        return new Rect(xMin, yMin, xMax - xMin, yMax - yMin);
    }

    public static Rect UVRectToPixels(Rect r, int width, int height, bool round)
    {
        float xMin = r.x * width;
        float xMax = (r.x + r.width) * width;
        float yMin = (1f - (r.y + r.height)) * height;
        float yMax = (1f - r.y) * height;
        if (round)
        {
            xMin = Mathf.RoundToInt(xMin);
            xMax = Mathf.RoundToInt(xMax);
            yMin = Mathf.RoundToInt(yMin);
            yMax = Mathf.RoundToInt(yMax);
        }
        return new Rect(xMin, yMin, xMax - xMin, yMax - yMin);
    }

    public static Rect SnapRectToPixels(Rect r)
    {
        int xMin = Mathf.RoundToInt(r.xMin);
        int yMin = Mathf.RoundToInt(r.yMin);
        int xMax = Mathf.RoundToInt(r.xMax);
        int yMax = Mathf.RoundToInt(r.yMax);
        return new Rect(xMin, yMin, xMax - xMin, yMax - yMin);
    }

    public static Rect SnapUVRectToTexels(Rect r, int width, int height)
    {
        Rect pixels = SnapRectToPixels(UVRectToPixels(r, width, height, true));
        return PixelRectToUV(pixels, width, height);
    }

    public static Vector2 PivotToOffset(UIPivot pivot)
    {
        switch (pivot)
        {
            case UIPivot.TopLeft: return new Vector2(0f, 1f);
            case UIPivot.Top: return new Vector2(0.5f, 1f);
            case UIPivot.TopRight: return new Vector2(1f, 1f);
            case UIPivot.Left: return new Vector2(0f, 0.5f);
            case UIPivot.Center: return new Vector2(0.5f, 0.5f);
            case UIPivot.Right: return new Vector2(1f, 0.5f);
            case UIPivot.BottomLeft: return new Vector2(0f, 0f);
            case UIPivot.Bottom: return new Vector2(0.5f, 0f);
            case UIPivot.BottomRight: return new Vector2(1f, 0f);
        }
        return Vector2.zero;
    }

    public static UIPivot OffsetToPivot(float x, float y)
    {
        if (x == 0f)
            return y == 0f ? UIPivot.BottomLeft : (y == 1f ? UIPivot.TopLeft : UIPivot.Left);
        if (x == 1f)
            return y == 0f ? UIPivot.BottomRight : (y == 1f ? UIPivot.TopRight : UIPivot.Right);
        return y == 0f ? UIPivot.Bottom : (y == 1f ? UIPivot.Top : UIPivot.Center);
    }

    static int SpringSteps(float deltaTime)
    {
        if (deltaTime > 1f)
            deltaTime = 1f;
        return Mathf.RoundToInt(deltaTime * 1000f);
    }

    public static float SpringFactor(float strength, float deltaTime)
    {
        int ms = SpringSteps(deltaTime);
        float v = 0f;
        float step = 0.001f * strength;
        for (int i = 0; i < ms; ++i)
            v = Mathf.Lerp(v, 1f, step);
        return v;
    }

    public static float SpringApproach(float from, float to, float strength, float deltaTime)
    {
        int ms = SpringSteps(deltaTime);
        float step = 0.001f * strength;
        for (int i = 0; i < ms; ++i)
            from = Mathf.Lerp(from, to, step);
        return from;
    }

    public static Vector2 SpringApproach(Vector2 from, Vector2 to, float strength, float deltaTime)
    {
        return Vector2.Lerp(from, to, SpringFactor(strength, deltaTime));
    }

    public static Vector3 SpringApproach(Vector3 from, Vector3 to, float strength, float deltaTime)
    {
        return Vector3.Lerp(from, to, SpringFactor(strength, deltaTime));
    }

    public static Quaternion SpringApproach(Quaternion from, Quaternion to, float strength, float deltaTime)
    {
        return Quaternion.Slerp(from, to, SpringFactor(strength, deltaTime));
    }

    public static Vector2 SpringDamp(ref Vector2 velocity, float strength, float deltaTime)
    {
        int ms = SpringSteps(deltaTime);
        float d = 1f - strength * 0.001f;
        float total = Mathf.Pow(d, ms);
        Vector2 moved = velocity * ((total - 1f) / Mathf.Log(d));
        velocity = velocity * total;
        return moved * 0.06f;
    }

    public static Vector3 SpringDamp(ref Vector3 velocity, float strength, float deltaTime)
    {
        int ms = SpringSteps(deltaTime);
        float d = 1f - strength * 0.001f;
        float total = Mathf.Pow(d, ms);
        Vector3 moved = velocity * ((total - 1f) / Mathf.Log(d));
        velocity = velocity * total;
        return moved * 0.06f;
    }

    public static float TurnAngleTowards(float from, float to, float maxStep)
    {
        float delta = AngleTo180(to - from);
        if (Mathf.Abs(delta) > maxStep)
            delta = maxStep * Mathf.Sign(delta);
        return from + delta;
    }

    public static float PointSegmentDistance(Vector2 p, Vector2 a, Vector2 b)
    {
        Vector2 ab = b - a;
        float l2 = ab.sqrMagnitude;
        if (l2 == 0f)
            return (p - a).magnitude;
        float t = Vector2.Dot(p - a, ab) / l2;
        if (t < 0f)
            return (p - a).magnitude;
        if (t > 1f)
            return (p - b).magnitude;
        return (p - (a + ab * t)).magnitude;
    }

    public static float ScreenQuadDistance(Vector2[] corners, Vector2 p)
    {
        bool inside = false;
        for (int i = 0, j = 3; i < 4; j = i++)
        {
            Vector2 ci = corners[i];
            Vector2 cj = corners[j];
            if ((p.y < ci.y) != (p.y < cj.y) && p.x < (cj.x - ci.x) * (p.y - ci.y) / (cj.y - ci.y) + ci.x)
                inside = !inside;
        }
        if (inside)
            return 0f;
        float best = float.MaxValue;
        for (int i = 0; i < 4; ++i)
            best = Mathf.Min(best, PointSegmentDistance(p, corners[i], corners[(i + 1) & 3]));
        return best;
    }

    static readonly Vector2[] screenCorners = new Vector2[4];

    public static float WorldQuadDistance(Vector3[] corners, Vector2 p, Camera camera)
    {
        for (int i = 0; i < 4; ++i)
            screenCorners[i] = camera.WorldToScreenPoint(corners[i]);
        return ScreenQuadDistance(screenCorners, p);
    }

    public static Vector2 ContainOffset(Vector2 rMin, Vector2 rMax, Vector2 aMin, Vector2 aMax)
    {
        return new Vector2(ContainAxis(rMin.x, rMax.x, aMin.x, aMax.x), ContainAxis(rMin.y, rMax.y, aMin.y, aMax.y));
    }

    static float ContainAxis(float rMin, float rMax, float aMin, float aMax)
    {
        float areaSize = aMax - aMin;
        float rectSize = rMax - rMin;
        if (areaSize < rectSize)
        {
            float d = rectSize - areaSize;
            aMin -= d;
            aMax += d;
        }
        return (rMin < aMin ? aMin - rMin : 0f) - (rMax > aMax ? rMax - aMax : 0f);
    }

    public static Bounds WorldBoundsOfWidgets(Transform t)
    {
        if (t == null)
            return new Bounds(Vector3.zero, Vector3.zero);
        UIWidget[] widgets = t.GetComponentsInChildren<UIWidget>();
        if (widgets.Length == 0)
            return new Bounds(t.position, Vector3.zero);
        Vector3 min = new Vector3(float.MaxValue, float.MaxValue, float.MaxValue);
        Vector3 max = new Vector3(float.MinValue, float.MinValue, float.MinValue);
        for (int i = 0; i < widgets.Length; ++i)
        {
            UIWidget w = widgets[i];
            if (!w.enabled)
                continue;
            Vector3[] corners = w.GetWorldCorners();
            for (int c = 0; c < 4; ++c)
            {
                min = Vector3.Min(min, corners[c]);
                max = Vector3.Max(max, corners[c]);
            }
        }
        Bounds b = new Bounds(min, Vector3.zero);
        b.Encapsulate(max);
        return b;
    }

    public static Bounds LocalBoundsOfWidgets(Transform t) { return LocalBoundsOfWidgets(t, t, false); }

    public static Bounds LocalBoundsOfWidgets(Transform relativeTo, Transform content) { return LocalBoundsOfWidgets(relativeTo, content, false); }

    public static Bounds LocalBoundsOfWidgets(Transform relativeTo, Transform content, bool includeInactive)
    {
        if (relativeTo == null || content == null)
            return new Bounds(Vector3.zero, Vector3.zero);
        Matrix4x4 m = relativeTo.worldToLocalMatrix;
        Vector3 min = new Vector3(float.MaxValue, float.MaxValue, float.MaxValue);
        Vector3 max = new Vector3(float.MinValue, float.MinValue, float.MinValue);
        bool found = false;
        VisitBounds(content, true, includeInactive, ref m, ref min, ref max, ref found);
        if (!found)
            return new Bounds(Vector3.zero, Vector3.zero);
        Bounds b = new Bounds(min, Vector3.zero);
        b.Encapsulate(max);
        return b;
    }

    static void AddCorners(Vector3[] corners, ref Matrix4x4 m, ref Vector3 min, ref Vector3 max)
    {
        for (int i = 0; i < 4; ++i)
        {
            Vector3 v = m.MultiplyPoint3x4(corners[i]);
            min = Vector3.Min(min, v);
            max = Vector3.Max(max, v);
        }
    }

    static void VisitBounds(Transform node, bool isRoot, bool includeInactive, ref Matrix4x4 m, ref Vector3 min, ref Vector3 max, ref bool found)
    {
        if (node == null || (!includeInactive && !UITools.IsActiveInHierarchy(node.gameObject)))
            return;
        if (!isRoot)
        {
            UIPanel panel = node.GetComponent<UIPanel>();
            if (panel != null)
            {
                if (!panel.enabled)
                    return;
                if (panel.clipping != UIClipping.None)
                {
                    AddCorners(panel.GetWorldCorners(), ref m, ref min, ref max);
                    found = true;
                    return;
                }
            }
        }
        UIWidget w = node.GetComponent<UIWidget>();
        if (w != null && w.enabled)
        {
            AddCorners(w.GetWorldCorners(), ref m, ref min, ref max);
            found = true;
        }
        for (int i = 0; i < node.childCount; ++i)
            VisitBounds(node.GetChild(i), false, includeInactive, ref m, ref min, ref max, ref found);
    }
}
