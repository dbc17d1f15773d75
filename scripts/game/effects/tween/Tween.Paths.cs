// Paths: a uniform Catmull-Rom curve through a list of world points (or the
// positions of transforms, read at the call), its length, its points, putting
// an object on it, and drawing it with gizmo lines.
using NorvaEngine;

public partial class Tween
{
    const int SamplesPerPoint = 20;
    const string GizmoLines = "gizmolines";
    const string HandleLines = "handlelines";

    static Vector3[] PathPoints(Transform[] path)
    {
        Vector3[] points = new Vector3[path.Length];
        for (int i = 0; i < path.Length; i++)
            points[i] = path[i].position;
        return points;
    }

    // One guide point beyond each end along the first and last segment; a
    // closed path (first point = last) gets guides that run smoothly through
    // the closing point.
    static void ExtendEnds(Vector3[] control)
    {
        int m = control.Length;
        control[0] = control[1] + (control[1] - control[2]);
        control[m - 1] = control[m - 2] + (control[m - 2] - control[m - 3]);
        if (control[1] == control[m - 2])
        {
            control[0] = control[m - 3];
            control[m - 1] = control[2];
        }
    }

    static Vector3[] BuildControlPoints(Vector3[] path)
    {
        Vector3[] control = new Vector3[path.Length + 2];
        System.Array.Copy(path, 0, control, 1, path.Length);
        ExtendEnds(control);
        return control;
    }

    // Every section gets the same share of the fraction whatever its length.
    public static Vector3 CurvePoint(Vector3[] control, float fraction)
    {
        int sections = control.Length - 3;
        int s = Mathf.Min(Mathf.FloorToInt(fraction * sections), sections - 1);
        float u = fraction * sections - s;
        Vector3 a = control[s], b = control[s + 1], c = control[s + 2], d = control[s + 3];
        return 0.5f * ((-a + 3f * b - 3f * c + d) * (u * u * u) + (2f * a - 5f * b + 4f * c - d) * (u * u) + (-a + c) * u + 2f * b);
    }

    public static float MeasurePath(Transform[] path) { return MeasurePath(PathPoints(path)); }

    // A polyline of 20 chords per path point.
    public static float MeasurePath(Vector3[] path)
    {
        Vector3[] control = BuildControlPoints(path);
        Vector3 previous = CurvePoint(control, 0f);
        int count = path.Length * SamplesPerPoint;
        float length = 0f;
        for (int i = 1; i <= count; i++)
        {
            Vector3 current = CurvePoint(control, (float)i / count);
            length += Vector3.Distance(previous, current);
            previous = current;
        }
        return length;
    }

    public static Vector3 SamplePath(Vector3[] path, float fraction) { return CurvePoint(BuildControlPoints(path), fraction); }

    public static Vector3 SamplePath(Transform[] path, float fraction) { return SamplePath(PathPoints(path), fraction); }

    public static void PlaceOnPath(GameObject target, Vector3[] path, float fraction) { PlaceOnPath(target.transform, path, fraction); }

    public static void PlaceOnPath(Transform target, Vector3[] path, float fraction) { target.position = SamplePath(path, fraction); }

    public static void PlaceOnPath(GameObject target, Transform[] path, float fraction) { PlaceOnPath(target.transform, path, fraction); }

    public static void PlaceOnPath(Transform target, Transform[] path, float fraction) { PlaceOnPath(target, PathPoints(path), fraction); }

    public static void ShowPolyline(Vector3[] points) { ShowPolyline(points, TweenDefaults.color); }
    public static void ShowPolyline(Vector3[] points, Color color) { TracePolylineOf(points, color, GizmoLines); }
    public static void ShowPolyline(Transform[] points) { ShowPolyline(points, TweenDefaults.color); }
    public static void ShowPolyline(Transform[] points, Color color) { ShowPolyline(PathPoints(points), color); }
    public static void ShowPolylineAsGizmo(Vector3[] points) { ShowPolylineAsGizmo(points, TweenDefaults.color); }
    public static void ShowPolylineAsGizmo(Vector3[] points, Color color) { TracePolylineOf(points, color, GizmoLines); }
    public static void ShowPolylineAsGizmo(Transform[] points) { ShowPolylineAsGizmo(points, TweenDefaults.color); }
    public static void ShowPolylineAsGizmo(Transform[] points, Color color) { ShowPolylineAsGizmo(PathPoints(points), color); }
    public static void ShowPolylineAsHandle(Vector3[] points) { ShowPolylineAsHandle(points, TweenDefaults.color); }
    public static void ShowPolylineAsHandle(Vector3[] points, Color color) { TracePolylineOf(points, color, HandleLines); }
    public static void ShowPolylineAsHandle(Transform[] points) { ShowPolylineAsHandle(points, TweenDefaults.color); }
    public static void ShowPolylineAsHandle(Transform[] points, Color color) { ShowPolylineAsHandle(PathPoints(points), color); }

    public static void ShowCurve(Vector3[] points) { ShowCurve(points, TweenDefaults.color); }
    public static void ShowCurve(Vector3[] points, Color color) { TraceCurveOf(points, color, GizmoLines); }
    public static void ShowCurve(Transform[] points) { ShowCurve(points, TweenDefaults.color); }
    public static void ShowCurve(Transform[] points, Color color) { ShowCurve(PathPoints(points), color); }
    public static void ShowCurveAsGizmo(Vector3[] points) { ShowCurveAsGizmo(points, TweenDefaults.color); }
    public static void ShowCurveAsGizmo(Vector3[] points, Color color) { TraceCurveOf(points, color, GizmoLines); }
    public static void ShowCurveAsGizmo(Transform[] points) { ShowCurveAsGizmo(points, TweenDefaults.color); }
    public static void ShowCurveAsGizmo(Transform[] points, Color color) { ShowCurveAsGizmo(PathPoints(points), color); }
    public static void ShowCurveAsHandle(Vector3[] points) { ShowCurveAsHandle(points, TweenDefaults.color); }
    public static void ShowCurveAsHandle(Vector3[] points, Color color) { TraceCurveOf(points, color, HandleLines); }
    public static void ShowCurveAsHandle(Transform[] points) { ShowCurveAsHandle(points, TweenDefaults.color); }
    public static void ShowCurveAsHandle(Transform[] points, Color color) { ShowCurveAsHandle(PathPoints(points), color); }

    // An empty array draws and logs nothing.
    static void TracePolylineOf(Vector3[] points, Color color, string mode)
    {
        if (points.Length > 0)
            TracePolyline(points, color, mode);
    }

    static void TraceCurveOf(Vector3[] points, Color color, string mode)
    {
        if (points.Length > 0)
            TraceCurve(points, color, mode);
    }

    // The handle mode draws nothing and says so once per segment.
    static void TracePolyline(Vector3[] points, Color color, string mode)
    {
        Gizmos.color = color;
        for (int i = 0; i < points.Length - 1; i++)
        {
            if (mode == GizmoLines)
                Gizmos.DrawLine(points[i], points[i + 1]);
            else if (mode == HandleLines)
                Debug.LogError(TweenTexts.HandleLines);
        }
    }

    static void TraceCurve(Vector3[] points, Color color, string mode)
    {
        Vector3[] control = BuildControlPoints(points);
        Vector3 previous = CurvePoint(control, 0f);
        Gizmos.color = color;
        int count = points.Length * SamplesPerPoint;
        for (int i = 1; i <= count; i++)
        {
            Vector3 current = CurvePoint(control, (float)i / count);
            if (mode == GizmoLines)
                Gizmos.DrawLine(current, previous);
            else if (mode == HandleLines)
                Debug.LogError(TweenTexts.HandleCurves);
            previous = current;
        }
    }
}
