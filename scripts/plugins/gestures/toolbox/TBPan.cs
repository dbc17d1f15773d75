// Pans its object in its own view plane by dragging: the content follows the
// finger, optionally confined to a collider's box and smoothed.
using NorvaEngine;

public class TBPan : MonoBehaviour
{
    public delegate void MoveHandler(TBPan sender, Vector3 move);

    Transform cachedTransform;
    public Collider bounds;
    DragGestureRecord currentDrag;
    public event MoveHandler OnPan;
    public float sensitivity = 1f;
    public float smoothSpeed = 10f;
    Vector3 idealPosition;

    void Awake() { cachedTransform = transform; }

    void Start()
    {
        idealPosition = cachedTransform.position;
        if (GetComponent<DragGestureRecognizer>() == null)
        {
            Debug.LogWarning("TBPan on " + name + " needs a drag recognizer on the same object");
            enabled = false;
        }
    }

    void OnDrag(DragGestureRecord gesture) { currentDrag = gesture.State == GestureState.Ended ? null : gesture; }

    public Vector3 IdealPosition { get { return idealPosition; } }

    public void JumpTo(Vector3 point)
    {
        idealPosition = ProjectToViewPlane(point);
        cachedTransform.position = idealPosition;
    }

    public void GlideTo(Vector3 point) { idealPosition = ProjectToViewPlane(point); }

    public Vector3 ProjectToViewPlane(Vector3 point)
    {
        Vector3 local = cachedTransform.InverseTransformPoint(point);
        local.z = 0f;
        return cachedTransform.TransformPoint(local);
    }

    void Update()
    {
        if (currentDrag != null && currentDrag.deltaMove.sqrMagnitude > 0f)
        {
            Vector2 m = sensitivity * currentDrag.deltaMove;
            Vector3 move = cachedTransform.right * m.x + cachedTransform.up * m.y;
            idealPosition -= move;
            if (OnPan != null)
                OnPan(this, move);
        }
        if (bounds != null)
        {
            Bounds box = bounds.bounds;
            idealPosition = Vector3.Max(box.min, Vector3.Min(box.max, idealPosition));
        }
        cachedTransform.position = ToolboxEasing.Toward(cachedTransform.position, idealPosition, smoothSpeed);
    }
}
