// Sits on an object with a collider: dragging it moves a target (often a
// panel's content or a window) in the drag plane, with per-axis scaling,
// momentum after the release, a spring back inside the panel's clip region
// and nudges by the scroll wheel.
using NorvaEngine;

public class UIDragMover : MonoBehaviour
{
    public Transform target;
    public UIRectBase contentWidget;
    public UIPanel limitPanel;
    public Vector3 wheelImpulse = Vector3.zero;
    public bool confineToPanel;
    public UIDragReleaseMotion releaseMotion = UIDragReleaseMotion.MomentumAndSpring;
    public float glideStrength = 35f;
    public Vector3 axisScale = new Vector3(1f, 1f, 0f);
    public float legacyScrollFactor;
    [System.NonSerialized] protected Plane plane;
    [System.NonSerialized] protected Vector3 targetPos;
    [System.NonSerialized] protected Vector3 lastPos;
    [System.NonSerialized] protected Vector3 momentum = Vector3.zero;
    [System.NonSerialized] protected Vector3 scroll = Vector3.zero;
    [System.NonSerialized] protected Bounds bounds;
    [System.NonSerialized] protected int touchId;
    [System.NonSerialized] protected bool started;
    [System.NonSerialized] protected bool pressed;

    public Vector3 GetAxisScale() { return axisScale; }

    public void SetAxisScale(Vector3 value) { axisScale = value; }

    public Vector3 GetMomentum() { return momentum; }

    public Vector3 GetPendingScroll() { return scroll; }

    public void OnEnable()
    {
        if (legacyScrollFactor != 0f)
        {
            wheelImpulse = axisScale * legacyScrollFactor;
            legacyScrollFactor = 0f;
        }
        if (contentWidget == null && target != null && Application.isPlaying)
            contentWidget = target.GetComponent<UIWidget>();
    }

    public void OnDisable() { started = false; }

    void UiPress(bool isPressed) { HandlePress(isPressed); }

    void UiDrag(Vector2 delta) { HandleDrag(delta); }

    void UiScroll(float delta) { HandleScroll(delta); }

    bool Usable() { return enabled && UITools.IsActiveInHierarchy(gameObject) && target != null; }

    public void HandlePress(bool isPressed)
    {
        if (!Usable())
            return;
        if (isPressed)
        {
            if (pressed)
                return;
            touchId = UICamera.activePointerId;
            pressed = true;
            started = false;
            StopMotion();
            if (confineToPanel && limitPanel == null)
                FindPanel();
            if (confineToPanel)
                UpdateBounds();
            StopSpring();
            Transform frame = limitPanel != null ? limitPanel.transform : (UICamera.activeCamera != null ? UICamera.activeCamera.transform : null);
            Quaternion rotation = frame != null ? frame.rotation : Quaternion.identity;
            plane = new Plane(rotation * Vector3.back, UICamera.lastHitPoint);
            return;
        }
        if (!pressed || touchId != UICamera.activePointerId)
            return;
        pressed = false;
        if (confineToPanel && releaseMotion == UIDragReleaseMotion.MomentumAndSpring && limitPanel != null &&
            limitPanel.ContainTarget(target, ref bounds, false))
            StopMotion();
    }

    public void HandleDrag(Vector2 delta)
    {
        if (!pressed || touchId != UICamera.activePointerId || !Usable())
            return;
        UICamera.MouseOrTouch touch = UICamera.activePointer;
        if (touch == null || UICamera.activeCamera == null)
            return;
        touch.clickMode = UIClickMode.WithinTolerance;
        Ray ray = UICamera.activeCamera.ScreenPointToRay(touch.position);
        float distance;
        if (!plane.Raycast(ray, out distance))
            return;
        Vector3 hit = ray.GetPoint(distance);
        Vector3 offset = hit - lastPos;
        lastPos = hit;
        if (!started)
        {
            started = true;
            offset = Vector3.zero;
        }
        if (offset.x != 0f || offset.y != 0f)
        {
            offset = target.InverseTransformDirection(offset);
            offset.Scale(axisScale);
            offset = target.TransformDirection(offset);
        }
        if (releaseMotion != UIDragReleaseMotion.None)
            momentum = Vector3.Lerp(momentum, momentum + offset * (0.01f * glideStrength), 0.67f);
        Vector3 before = target.localPosition;
        Move(offset);
        if (confineToPanel && limitPanel != null)
        {
            bounds.center += target.localPosition - before;
            if (releaseMotion != UIDragReleaseMotion.MomentumAndSpring && limitPanel.ContainTarget(target, ref bounds, true))
                StopMotion();
        }
    }

    void Move(Vector3 worldDelta)
    {
        if (limitPanel != null)
        {
            targetPos += worldDelta;
            target.position = targetPos;
            Vector3 p = target.localPosition;
            p.x = Mathf.Round(p.x);
            p.y = Mathf.Round(p.y);
            target.localPosition = p;
            UIScrollArea view = UIScrollArea.On(limitPanel.gameObject);
            if (view != null)
                view.SyncBars(true);
        }
        else
            target.position += worldDelta;
    }

    public void LateUpdate()
    {
        if (target == null)
            return;
        float dt = UIClock.DeltaTime();
        momentum -= scroll;
        scroll = UIMath.SpringApproach(scroll, Vector3.zero, 20f, dt);
        if (pressed)
            targetPos = target.position;
        else
        {
            if (momentum.magnitude < 0.0001f)
                return;
            if (limitPanel == null)
                FindPanel();
            Move(UIMath.SpringDamp(ref momentum, 9f, dt));
            if (confineToPanel && limitPanel != null)
            {
                UpdateBounds();
                if (limitPanel.ContainTarget(target, ref bounds, releaseMotion == UIDragReleaseMotion.None))
                    StopMotion();
                else
                    StopSpring();
            }
        }
        UIMath.SpringDamp(ref momentum, 9f, dt);
    }

    public void HandleScroll(float delta)
    {
        if (enabled && UITools.IsActiveInHierarchy(gameObject))
            scroll -= wheelImpulse * (delta * 0.05f);
    }

    void FindPanel()
    {
        limitPanel = target != null ? UIPanel.FindForTransform(target.parent) : null;
        if (limitPanel == null)
            confineToPanel = false;
    }

    void UpdateBounds()
    {
        if (limitPanel == null)
            return;
        Transform frame = limitPanel.transform;
        if (contentWidget != null)
        {
            Vector3[] corners = contentWidget.GetWorldCorners();
            bounds = new Bounds(frame.InverseTransformPoint(corners[0]), Vector3.zero);
            for (int i = 1; i < 4; ++i)
                bounds.Encapsulate(frame.InverseTransformPoint(corners[i]));
        }
        else
            bounds = UIMath.LocalBoundsOfWidgets(frame, target);
    }

    void StopMotion()
    {
        targetPos = target != null ? target.position : Vector3.zero;
        momentum = Vector3.zero;
        scroll = Vector3.zero;
    }

    void StopSpring()
    {
        UISpringMover mover = target.GetComponent<UISpringMover>();
        if (mover != null)
            mover.enabled = false;
    }
}
