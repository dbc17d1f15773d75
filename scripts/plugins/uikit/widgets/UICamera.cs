// The UI event camera on a camera's object: its settings, the class-wide
// registry of event cameras (highest camera depth first), the search for the
// object under a screen position and the watch on the screen size. Pointer
// processing (UICamera.Pointers.cs) and messages, selection and keys
// (UICamera.Events.cs) are the rest of the class; one camera, the event owner,
// runs them for all.
using System;
using NorvaEngine;

public partial class UICamera : MonoBehaviour
{
    // One candidate of a ranked search.
    public struct DepthEntry
    {
        public int drawDepth;
        public RaycastHit rayHit;
        public Vector3 hitPoint;
        public GameObject hitObject;
        // Place in the physics order, which breaks depth ties.
        public int order;
    }

    // Depth first, then the physics order: a total ranking, so a sort of the
    // candidates left over is as good as a stable one.
    sealed class DepthThenOrder : System.Collections.Generic.IComparer<DepthEntry>
    {
        public int Compare(DepthEntry a, DepthEntry b)
        {
            int c = CompareEntriesByDepth(a, b);
            return c != 0 ? c : a.order.CompareTo(b.order);
        }
    }

    public string scrollAxis = UIKitTexts.ScrollAxis;
    public string verticalAxis = UIKitTexts.VerticalAxis;
    public string horizontalAxis = UIKitTexts.HorizontalAxis;
    [NonSerialized] GameObject tooltipObject;
    [NonSerialized] Camera cameraRef;
    public UICameraRayMode rayMode = UICameraRayMode.WidgetColliders;
    public int hitLayers = -1;
    public bool logRaycasts;
    public bool acceptMouse = true;
    public bool acceptTouch = true;
    public bool multiTouch = true;
    public bool acceptKeys = true;
    public bool acceptPad = true;
    public bool holdTooltipOnMove = true;
    public float tooltipWait = 1f;
    public float mouseDragDistance = 4f;
    public float mouseClickDistance = 10f;
    public float touchDragDistance = 40f;
    public float touchClickDistance = 40f;
    public float rayLength = -1f;
    public int confirmKey = 13;
    public int confirmKeyAlt = 330;
    public int backKey = 27;
    public int backKeyAlt = 331;
    [NonSerialized] float tooltipDueTime;
    [NonSerialized] float nextMouseCastTime;

    const int NoDepth = int.MaxValue;

    public static readonly GrowList<UICamera> eventCameras = new GrowList<UICamera>();
    public static GameObject lastHitObject;
    public static Vector3 lastHitPoint;
    public static RaycastHit lastRayHit;
    public static Camera activeCamera;
    public static GameObject rayMissTarget;
    public static Action screenResizeHandler;
    static int lastScreenWidth;
    static int lastScreenHeight;
    static readonly GrowList<DepthEntry> depthHits = new GrowList<DepthEntry>();
    static DepthEntry scratchEntry;
    static Plane plane2D = new Plane(new Vector3(0f, 0f, -1f), 0f);
    static readonly Comparison<UICamera> byCameraDepth = CompareByCameraDepth;
    static readonly DepthThenOrder byEntryDepth = new DepthThenOrder();

    public Camera GetCamera()
    {
        if (cameraRef == null)
            cameraRef = camera;
        return cameraRef;
    }

    public bool IsEventOwner() { return ReferenceEquals(GetEventOwner(), this); }

    public static UICamera GetEventOwner()
    {
        for (int i = 0; i < eventCameras.count; ++i)
        {
            UICamera c = eventCameras[i];
            if (c != null && c.enabled && UITools.IsActiveInHierarchy(c.gameObject))
                return c;
        }
        return null;
    }

    public static Camera GetEventCamera()
    {
        UICamera owner = GetEventOwner();
        return owner != null ? owner.GetCamera() : null;
    }

    public static UICamera FindEventCameraForLayer(int layer)
    {
        int mask = 1 << (layer & 31);
        for (int i = 0; i < eventCameras.count; ++i)
        {
            UICamera c = eventCameras[i];
            if (c == null)
                continue;
            Camera engineCamera = c.GetCamera();
            if (engineCamera != null && (engineCamera.cullingMask & mask) != 0)
                return c;
        }
        return null;
    }

    public static Ray GetPointerRay()
    {
        if (activeCamera != null && activePointer != null)
            return activeCamera.ScreenPointToRay(activePointer.position);
        return default(Ray);
    }

    public static int CompareByCameraDepth(UICamera a, UICamera b)
    {
        float da = a.GetCamera().depth;
        float db = b.GetCamera().depth;
        return da < db ? 1 : (da > db ? -1 : 0);
    }

    public static int CompareEntriesByDepth(DepthEntry a, DepthEntry b)
    {
        return b.drawDepth > a.drawDepth ? 1 : (b.drawDepth < a.drawDepth ? -1 : 0);
    }

    // The object under a screen position, through every registered camera in
    // turn; a miss leaves the last hit as it was.
    public static bool CastScreenPoint(Vector3 screenPosition)
    {
        for (int i = 0; i < eventCameras.count; ++i)
        {
            UICamera c = eventCameras[i];
            if (c == null || !c.enabled || !UITools.IsActiveInHierarchy(c.gameObject))
                continue;
            Camera engineCamera = c.GetCamera();
            activeCamera = engineCamera;
            if (engineCamera == null)
                continue;
            Vector3 v = engineCamera.ScreenToViewportPoint(screenPosition);
            if (!(v.x >= 0f && v.x <= 1f && v.y >= 0f && v.y <= 1f))
                continue;
            Ray ray = engineCamera.ScreenPointToRay(screenPosition);
            int mask = engineCamera.cullingMask & c.hitLayers;
            float length = c.rayLength > 0f ? c.rayLength : engineCamera.farClipPlane - engineCamera.nearClipPlane;
            if (CastThrough(c.rayMode, ray, length, mask))
                return true;
        }
        return false;
    }

    static bool CastThrough(UICameraRayMode mode, Ray ray, float length, int mask)
    {
        switch (mode)
        {
            case UICameraRayMode.SceneColliders:
                if (!Physics.Raycast(ray, out lastRayHit, length, mask))
                    return false;
                lastHitPoint = lastRayHit.point;
                lastHitObject = lastRayHit.collider.gameObject;
                return true;
            case UICameraRayMode.WidgetColliders:
                return CastWidgets(Physics.RaycastAll(ray, length, mask));
            case UICameraRayMode.Scene2DColliders:
            {
                float enter;
                if (!plane2D.Raycast(ray, out enter))
                    return false;
                Vector3 q = ray.GetPoint(enter);
                Collider2D found = Physics2D.OverlapPoint(new Vector2(q.x, q.y), mask);
                if (found == null)
                    return false;
                lastHitPoint = q;
                lastHitObject = found.gameObject;
                return true;
            }
            case UICameraRayMode.Widget2DColliders:
            {
                float enter;
                if (!plane2D.Raycast(ray, out enter))
                    return false;
                lastHitPoint = ray.GetPoint(enter);
                return CastWidgets2D(Physics2D.OverlapPointAll(new Vector2(lastHitPoint.x, lastHitPoint.y), mask));
            }
        }
        return false;
    }

    static bool CastWidgets(RaycastHit[] hits)
    {
        if (hits.Length > 1)
        {
            for (int i = 0; i < hits.Length; ++i)
            {
                GameObject o = hits[i].collider.gameObject;
                Vector3 point = hits[i].point;
                // The widget is looked up once for the test and the depth (by the
                // type itself: the generic form resolves its type argument at run
                // time); the lookup gives a live component or none, so a
                // reference test serves.
                UIWidget w = o.GetComponent(WidgetType) as UIWidget;
                bool isWidget = !ReferenceEquals(w, null);
                if (isWidget ? !AcceptsWidget(w, point) : !AcceptsOther(o))
                    continue;
                int d = isWidget ? w.raycastDepth : UITools.RaycastDepthOf(o);
                if (d == NoDepth)
                    continue;
                scratchEntry.drawDepth = d;
                scratchEntry.rayHit = hits[i];
                scratchEntry.hitPoint = point;
                scratchEntry.hitObject = o;
                scratchEntry.order = depthHits.count;
                depthHits.Append(scratchEntry);
            }
            return TakeFrontmost(true);
        }
        if (hits.Length == 1)
        {
            GameObject o = hits[0].collider.gameObject;
            if (!Accepts(o, hits[0].point) || !IsPointInsidePanels(hits[0].point, o))
                return false;
            lastRayHit = hits[0];
            lastHitPoint = hits[0].point;
            lastHitObject = o;
            return true;
        }
        return false;
    }

    static bool CastWidgets2D(Collider2D[] found)
    {
        if (found.Length > 1)
        {
            for (int i = 0; i < found.Length; ++i)
            {
                GameObject o = found[i].gameObject;
                if (!Accepts(o, lastHitPoint))
                    continue;
                int d = UITools.RaycastDepthOf(o);
                if (d == NoDepth)
                    continue;
                scratchEntry.drawDepth = d;
                scratchEntry.rayHit = default(RaycastHit);
                scratchEntry.hitPoint = lastHitPoint;
                scratchEntry.hitObject = o;
                scratchEntry.order = depthHits.count;
                depthHits.Append(scratchEntry);
            }
            return TakeFrontmost(false);
        }
        if (found.Length == 1)
        {
            GameObject o = found[0].gameObject;
            if (!Accepts(o, lastHitPoint) || !IsPointInsidePanels(lastHitPoint, o))
                return false;
            lastHitObject = o;
            return true;
        }
        return false;
    }

    // The deepest-drawn candidate inside its panels wins; ties keep the
    // physics order. Candidates are taken in that ranking: the best of the rest
    // by one pass while few have failed (mostly the first wins), then the rest
    // ranked by one sort.
    static bool TakeFrontmost(bool withRayHit)
    {
        DepthEntry[] items = depthHits.items;
        int count = depthHits.count;
        int winner = -1;
        for (int next = 0; next < count && winner < 0; ++next)
        {
            if (next == PassesBeforeSort)
            {
                Array.Sort(items, next, count - next, byEntryDepth);
                for (int i = next; i < count && winner < 0; ++i)
                    if (IsEntryInsidePanels(items[i]))
                        winner = i;
                break;
            }
            int best = next;
            for (int i = next + 1; i < count; ++i)
                if (RanksBefore(ref items[i], ref items[best]))
                    best = i;
            if (best != next)
            {
                DepthEntry taken = items[best];
                items[best] = items[next];
                items[next] = taken;
            }
            if (IsEntryInsidePanels(items[next]))
                winner = next;
        }
        if (winner >= 0)
        {
            if (withRayHit)
            {
                lastRayHit = items[winner].rayHit;
                lastHitPoint = items[winner].hitPoint;
            }
            lastHitObject = items[winner].hitObject;
        }
        if (count > 0)
            Array.Clear(items, 0, count);
        depthHits.Empty();
        return winner >= 0;
    }

    static readonly Type WidgetType = typeof(UIWidget);

    // Candidates tried one pass each before the rest are sorted.
    const int PassesBeforeSort = 4;

    // The ranking of DepthThenOrder, without copying the entries.
    static bool RanksBefore(ref DepthEntry a, ref DepthEntry b)
    {
        return a.drawDepth != b.drawDepth ? a.drawDepth > b.drawDepth : a.order < b.order;
    }

    // A widget takes part while visible and, with a hit test of its own, where
    // the test says so; another object while the rectangle above it is not
    // faded out.
    static bool Accepts(GameObject o, Vector3 point)
    {
        UIWidget w = o.GetComponent<UIWidget>();
        return w != null ? AcceptsWidget(w, point) : AcceptsOther(o);
    }

    static bool AcceptsWidget(UIWidget w, Vector3 point) { return w.IsVisible() && (w.hitTest == null || w.hitTest(point)); }

    static bool AcceptsOther(GameObject o)
    {
        UIRectBase rect = UITools.FindInParents<UIRectBase>(o);
        return rect == null || rect.GetFinalAlpha(Time.frameCount) >= 0.001f;
    }

    public static bool IsPointInsidePanels(Vector3 worldPoint, GameObject obj)
    {
        UIPanel p = UITools.FindInParents<UIPanel>(obj);
        while (p != null)
        {
            if (!p.IsVisible(worldPoint))
                return false;
            p = p.GetParentPanel();
        }
        return true;
    }

    public static bool IsEntryInsidePanels(DepthEntry entry) { return IsPointInsidePanels(entry.hitPoint, entry.hitObject); }

    // Life cycle.

    protected virtual void Awake()
    {
        lastScreenWidth = Screen.width;
        lastScreenHeight = Screen.height;
        int platform = UITools.GetPlatform();
        if (platform == 11 || platform == 8 || platform == 21 || platform == 22)
        {
            acceptMouse = false;
            acceptTouch = true;
            if (platform == 8)
            {
                acceptKeys = false;
                acceptPad = false;
            }
        }
        else if (platform == 9 || platform == 10)
        {
            acceptMouse = false;
            acceptTouch = false;
            acceptKeys = false;
            acceptPad = true;
        }
        InitializeMousePointers();
    }

    protected virtual void OnEnable()
    {
        eventCameras.Append(this);
        eventCameras.BubbleSort(byCameraDepth);
    }

    protected virtual void OnDisable() { eventCameras.RemoveValue(this); }

    protected virtual void Start()
    {
        Camera engineCamera = GetCamera();
        if (engineCamera == null)
            return;
        // 2 sorts transparent objects as an orthographic camera does.
        if (rayMode != UICameraRayMode.SceneColliders && engineCamera.transparencySortMode != 2)
            engineCamera.transparencySortMode = 2;
        if (Application.isPlaying)
            engineCamera.eventMask = 0;
        if (IsEventOwner())
            UIDebugLog.SetRaycastDisplay(logRaycasts);
    }

    protected virtual void LateUpdate()
    {
        if (!IsEventOwner())
            return;
        int w = Screen.width;
        int h = Screen.height;
        if (w == lastScreenWidth && h == lastScreenHeight)
            return;
        lastScreenWidth = w;
        lastScreenHeight = h;
        UIScreenRoot.BroadcastToRoots(UIKitTexts.ScreenResizedMessage);
        if (screenResizeHandler != null)
            screenResizeHandler();
    }
}
