// The gesture kit's benchmark scenes: a point-cloud recognizer with 16
// templates and a 32-point stroke to match, and a gesture rig over a box
// whose frame runs with 5 moving fingers, beside a loop of the same count of
// Physics.Raycast calls through the camera.
using System.Collections.Generic;
using System.Globalization;
using NorvaEngine;

public static class GestureBenchScripts
{
    static PointCloudRegognizer recognizer;
    static PointCloudGestureRecord stroke;
    static Camera eye;
    static readonly Vector2[] fingers = new Vector2[5];
    public static int sink;

    static List<PointCloudRegognizer.Point> Parse(string text)
    {
        List<PointCloudRegognizer.Point> points = new List<PointCloudRegognizer.Point>();
        foreach (string word in text.Split(new[] { ' ' }, System.StringSplitOptions.RemoveEmptyEntries))
        {
            string[] p = word.Split(':', ',');
            points.Add(new PointCloudRegognizer.Point(int.Parse(p[0], CultureInfo.InvariantCulture), float.Parse(p[1], CultureInfo.InvariantCulture),
                                                      float.Parse(p[2], CultureInfo.InvariantCulture)));
        }
        return points;
    }

    // Templates separated by "|", then the stroke after a last "|".
    public static string BuildShapes(string setup)
    {
        string[] parts = setup.Split('|');
        GameObject holder = new GameObject("Shapes");
        holder.AddComponent<TouchGestures>();
        recognizer = holder.AddComponent<PointCloudRegognizer>();
        for (int t = 0; t < parts.Length - 1; ++t)
        {
            PointCloudTemplate template = (PointCloudTemplate)ScriptableObject.CreateInstance(typeof(PointCloudTemplate));
            template.name = "shape" + t;
            template.StartPoints();
            foreach (PointCloudRegognizer.Point p in Parse(parts[t]))
                template.AppendPoint(p.strokeId, p.position);
            template.FinishPoints();
            recognizer.RegisterTemplate(template);
            recognizer.templates.Add(template);
        }
        stroke = new PointCloudGestureRecord();
        stroke.rawPoints.AddRange(Parse(parts[parts.Length - 1]));
        recognizer.MatchStroke(stroke);
        return stroke.recognizedTemplate.name + " " + stroke.matchDistance.ToString("R", CultureInfo.InvariantCulture);
    }

    public static void MatchStrokes(int times)
    {
        for (int i = 0; i < times; ++i)
            if (recognizer.MatchStroke(stroke))
                ++sink;
    }

    public static void DropShapes() { Object.DestroyImmediate(recognizer.gameObject); }

    // The rig over a box the camera looks at.
    public static void BuildRig()
    {
        GameObject go = new GameObject("Eye");
        go.tag = "MainCamera";
        eye = go.AddComponent<Camera>();
        eye.fieldOfView = 60f;
        go.transform.position = new Vector3(0f, 0f, -10f);
        GameObject box = GameObject.CreatePrimitive(PrimitiveType.Cube);
        box.transform.localScale = new Vector3(8f, 8f, 1f);
        new GameObject("Rig").AddComponent<TBGestureRig>();
    }

    // The camera's pixels, for the native side's touches.
    public static string EyePixels() { return eye.pixelWidth + " " + eye.pixelHeight; }

    public static void SetFinger(int index, float x, float y) { fingers[index] = new Vector2(x, y); }

    static int Picking<T>(TypedGestureRecognizer<T> recognizer) where T : Gesture, new()
    {
        int picks = 0;
        foreach (T g in recognizer.GesturePool)
            if (g.State == GestureState.Started || g.State == GestureState.InProgress)
                ++picks;
        return picks;
    }

    // The picks of the last frame: the hover detector's and the motion
    // detector's one per finger down, and one per gesture that began or went
    // on (its start or current selection).
    public static int RigPicks()
    {
        TBGestureRig rig = Object.FindObjectOfType(typeof(TBGestureRig)) as TBGestureRig;
        int down = TouchGestures.DownFingers.Count;
        return 2 * down + Picking(rig.Drag) + Picking(rig.Tap) + Picking(rig.Swipe) + Picking(rig.LongPress) + Picking(rig.DoubleTap) +
               Picking(rig.Pinch) + Picking(rig.Twist) + Picking(rig.TwoFingerDrag) + Picking(rig.TwoFingerTap) +
               Picking(rig.TwoFingerSwipe) + Picking(rig.TwoFingerLongPress);
    }

    public static void RaycastLoop(int count)
    {
        RaycastHit hit;
        for (int i = 0; i < count; ++i)
            if (Physics.Raycast(eye.ScreenPointToRay(fingers[i % fingers.Length]), out hit, Mathf.Infinity, ~0))
                ++sink;
    }
}
