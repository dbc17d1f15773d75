// Sits on a handle with a collider: dragging it resizes a widget by moving
// the corner or edge its pivot names, within a minimum and maximum size.
// Every drag event starts again from the state at the drag start, so the
// result depends only on the total movement.
using NorvaEngine;

public class UIResizeHandle : MonoBehaviour
{
    public UIWidget target;
    public UIPivot pivot = UIPivot.BottomRight;
    public int minWidth = 100;
    public int minHeight = 100;
    public int maxWidth = 100000;
    public int maxHeight = 100000;
    [System.NonSerialized] protected Plane plane;
    [System.NonSerialized] protected Vector3 rayPos;
    [System.NonSerialized] protected Vector3 startLocalPos;
    [System.NonSerialized] protected int startWidth;
    [System.NonSerialized] protected int startHeight;
    [System.NonSerialized] protected bool dragging;

    void UiDragStart() { HandleDragStart(); }

    void UiDrag(Vector2 delta) { HandleDrag(delta); }

    void UiDragEnd() { HandleDragEnd(); }

    static bool CastCurrentRay(Plane p, out Vector3 hit)
    {
        hit = Vector3.zero;
        if (UICamera.activeCamera == null || UICamera.activePointer == null)
            return false;
        Ray ray = UICamera.GetPointerRay();
        float distance;
        if (!p.Raycast(ray, out distance))
            return false;
        hit = ray.GetPoint(distance);
        return true;
    }

    public void HandleDragStart()
    {
        if (target == null)
            return;
        Vector3[] corners = target.GetWorldCorners();
        plane = new Plane(corners[0], corners[1], corners[3]);
        Vector3 hit;
        if (!CastCurrentRay(plane, out hit))
            return;
        rayPos = hit;
        startLocalPos = target.GetCachedTransform().localPosition;
        startWidth = target.width;
        startHeight = target.height;
        dragging = true;
    }

    public void HandleDrag(Vector2 delta)
    {
        if (!dragging || target == null)
            return;
        Vector3 hit;
        if (!CastCurrentRay(plane, out hit))
            return;
        Transform t = target.GetCachedTransform();
        t.localPosition = startLocalPos;
        target.width = startWidth;
        target.height = startHeight;
        t.position += hit - rayPos;
        Vector3 local = t.localPosition - startLocalPos;
        t.localPosition = startLocalPos;
        // The kit's resize turns the delta into the widget's own axes itself.
        UIMath.ResizeFromPivot(target, pivot, local.x, local.y, minWidth, minHeight, maxWidth, maxHeight);
    }

    public void HandleDragEnd() { dragging = false; }
}
