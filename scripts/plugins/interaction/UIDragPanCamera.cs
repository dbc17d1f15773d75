// Pans a UI camera when the user drags objects carrying the drag-pan
// forwarder, with momentum, an optional ignored first movement, and a spring
// that keeps the view over the widgets under a root.
using NorvaEngine;

public class UIDragPanCamera : MonoBehaviour
{
    public Transform boundsRoot;
    [System.NonSerialized] protected Camera cachedCamera;
    [System.NonSerialized] protected Transform cachedTransform;
    [System.NonSerialized] protected UIScreenRoot root;
    public Vector2 scale = Vector2.one;
    public float wheelFactor;
    public UIDragReleaseMotion releaseMotion = UIDragReleaseMotion.MomentumAndSpring;
    public bool gradualDragStart = true;
    public float glideStrength = 35f;
    [System.NonSerialized] protected bool pressed;
    [System.NonSerialized] protected Vector2 momentum = Vector2.zero;
    [System.NonSerialized] protected Bounds bounds;
    [System.NonSerialized] protected float scroll;
    [System.NonSerialized] protected bool dragStarted;

    public Vector2 GetGlide() { return momentum; }

    public void SetGlide(Vector2 value) { momentum = value; }

    public void Awake()
    {
        cachedCamera = GetComponent<Camera>();
        cachedTransform = transform;
        root = UITools.FindInParents<UIScreenRoot>(gameObject);
        if (boundsRoot == null)
        {
            Debug.LogError(UITools.GetHierarchyPath(gameObject) + " needs a bounds root to pan over", this);
            enabled = false;
        }
    }

    Vector3 OffsetIntoBounds()
    {
        if (boundsRoot == null || boundsRoot.childCount == 0)
            return Vector3.zero;
        Rect r = cachedCamera.rect;
        Vector3 min = cachedCamera.ScreenToWorldPoint(new Vector3(r.xMin * Screen.width, r.yMin * Screen.height, 0f));
        Vector3 max = cachedCamera.ScreenToWorldPoint(new Vector3(r.xMax * Screen.width, r.yMax * Screen.height, 0f));
        Vector2 o = UIMath.ContainOffset(bounds.min, bounds.max, min, max);
        return new Vector3(o.x, o.y, 0f);
    }

    public bool ConstrainToBounds(bool immediate)
    {
        if (cachedTransform == null || boundsRoot == null)
            return false;
        Vector3 offset = OffsetIntoBounds();
        if (offset.sqrMagnitude == 0f)
            return false;
        if (immediate)
            cachedTransform.position -= offset;
        else
        {
            UISpringMover mover = UISpringMover.Begin(gameObject, cachedTransform.position - offset, 13f);
            mover.ignoreTimeScale = true;
            mover.worldSpace = true;
        }
        return true;
    }

    void StopSpring()
    {
        UISpringMover mover = GetComponent<UISpringMover>();
        if (mover != null)
            mover.enabled = false;
    }

    public void Press(bool isPressed)
    {
        if (isPressed)
            dragStarted = false;
        if (boundsRoot == null)
            return;
        pressed = isPressed;
        if (isPressed)
        {
            bounds = UIMath.WorldBoundsOfWidgets(boundsRoot);
            momentum = Vector2.zero;
            scroll = 0f;
            StopSpring();
        }
        else if (releaseMotion == UIDragReleaseMotion.MomentumAndSpring)
            ConstrainToBounds(false);
    }

    public void Drag(Vector2 delta)
    {
        if (gradualDragStart && !dragStarted)
        {
            dragStarted = true;
            return;
        }
        if (UICamera.activePointer != null)
            UICamera.activePointer.clickMode = UIClickMode.WithinTolerance;
        if (root != null)
            delta *= root.GetPixelSizeAdjustment();
        Vector2 offset = Vector2.Scale(delta, -scale);
        cachedTransform.localPosition += (Vector3)offset;
        momentum = Vector2.Lerp(momentum, momentum + offset * (0.01f * glideStrength), 0.67f);
        if (releaseMotion != UIDragReleaseMotion.MomentumAndSpring && ConstrainToBounds(true))
        {
            momentum = Vector2.zero;
            scroll = 0f;
        }
    }

    public void Scroll(float delta)
    {
        if (!enabled || !UITools.IsActiveInHierarchy(gameObject))
            return;
        if ((scroll >= 0f) != (delta >= 0f))
            scroll = 0f;
        scroll += delta * wheelFactor;
    }

    public float GetPendingScroll() { return scroll; }

    public void Update()
    {
        float dt = UIClock.DeltaTime();
        if (pressed)
            StopSpring();
        else
        {
            momentum += scale * (scroll * 20f);
            scroll = UIMath.SpringApproach(scroll, 0f, 20f, dt);
            if (momentum.magnitude > 0.01f)
            {
                cachedTransform.localPosition += (Vector3)UIMath.SpringDamp(ref momentum, 9f, dt);
                bounds = UIMath.WorldBoundsOfWidgets(boundsRoot);
                if (!ConstrainToBounds(releaseMotion == UIDragReleaseMotion.None))
                    StopSpring();
                return;
            }
        }
        scroll = 0f;
        UIMath.SpringDamp(ref momentum, 9f, dt);
    }
}
