// The kit's on-screen log for development: recent lines, or the object under
// the pointer when there are none, for the top-left corner of the screen. Its
// object makes itself on first use and survives level loads; outside play the
// lines go to the engine's log instead.
using System.Collections.Generic;
using System.Text;
using NorvaEngine;

public class UIDebugLog : MonoBehaviour
{
    const int MaxLines = 20;

    // The lines of this frame's layout event: every later event of the pass
    // must ask for the same labels, even if a line is logged in between.
    List<string> shown = new List<string>();

    static bool raycastDisplay;
    static readonly List<string> lines = new List<string>();
    static UIDebugLog instance;

    public static bool IsRaycastDisplayOn() { return raycastDisplay; }

    public static void SetRaycastDisplay(bool on)
    {
        if (!Application.isPlaying)
            return;
        raycastDisplay = on;
        if (on)
            EnsureInstance();
    }

    // At most MaxLines + 1 lines are kept, the oldest going first.
    public static void Log(string text)
    {
        if (!Application.isPlaying)
        {
            Debug.Log(text);
            return;
        }
        if (lines.Count > MaxLines)
            lines.RemoveAt(0);
        lines.Add(text);
        EnsureInstance();
    }

    public static void Log(params object[] objects)
    {
        StringBuilder text = new StringBuilder();
        for (int i = 0; i < objects.Length; ++i)
        {
            if (i > 0)
                text.Append(UIKitTexts.DebugLogSeparator);
            text.Append(objects[i]);
        }
        Log(text.ToString());
    }

    public static void Clear() { lines.Clear(); }

    // The outline of b in the plane of its centre.
    public static void DrawBounds(Bounds b)
    {
        float z = b.center.z;
        Vector3 min = b.min;
        Vector3 max = b.max;
        Debug.DrawLine(new Vector3(min.x, min.y, z), new Vector3(max.x, min.y, z), Color.red);
        Debug.DrawLine(new Vector3(min.x, min.y, z), new Vector3(min.x, max.y, z), Color.red);
        Debug.DrawLine(new Vector3(max.x, min.y, z), new Vector3(max.x, max.y, z), Color.red);
        Debug.DrawLine(new Vector3(min.x, max.y, z), new Vector3(max.x, max.y, z), Color.red);
    }

    public static void EnsureInstance()
    {
        if (instance != null)
            return;
        GameObject go = new GameObject(UIKitTexts.DebugLogObjectName);
        instance = go.AddComponent<UIDebugLog>();
        Application.DontDestroyOnLoad(go);
    }

    void OnGUI()
    {
        DrawOverlay();
    }

    // One automatic-layout label a line, oldest first, in the top-left corner.
    public void DrawOverlay()
    {
        if (Event.current.type == EventType.Layout)
        {
            shown.Clear();
            shown.AddRange(GetOverlayLines());
        }
        for (int i = 0; i < shown.Count; ++i)
            GUILayout.Label(shown[i]);
    }

    // What the overlay shows, one label a line, oldest first: the logged
    // lines, else with the raycast display on the path of the last hit.
    public static List<string> GetOverlayLines()
    {
        if (lines.Count > 0 || !raycastDisplay || UICamera.lastHitObject == null || !Application.isPlaying)
            return lines;
        List<string> hit = new List<string>(1);
        hit.Add(UIKitTexts.DebugLogHitPrefix +
                UITools.GetHierarchyPath(UICamera.lastHitObject).Replace(UIKitTexts.DebugLogPathRemoved, ""));
        return hit;
    }
}
