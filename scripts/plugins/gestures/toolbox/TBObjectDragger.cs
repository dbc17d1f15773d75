// Lets a finger drag the object it sits on, projected onto a plane facing the
// camera through the object or onto a collider's surface. A rigid body is
// moved in the physics step and held kinematic, without gravity, meanwhile.
using NorvaEngine;

public class TBObjectDragger : MonoBehaviour
{
    public Collider dragPlaneCollider;
    public Camera raycastCamera;
    TouchGestures.Finger draggingFinger;
    public float dragPlaneOffset;
    public bool snapToFinger;
    bool dragging;
    bool savedUseGravity;
    bool savedIsKinematic;
    Vector3 pendingMove = Vector3.zero;

    public bool Held
    {
        get { return dragging; }
        set
        {
            if (value == dragging)
                return;
            dragging = value;
            Rigidbody body = GetComponent<Rigidbody>();
            if (body == null)
                return;
            if (value)
            {
                savedUseGravity = body.useGravity;
                savedIsKinematic = body.isKinematic;
                body.useGravity = false;
                body.isKinematic = true;
            }
            else
            {
                body.isKinematic = savedIsKinematic;
                body.useGravity = savedUseGravity;
                body.velocity = Vector3.zero;
            }
        }
    }

    void Start()
    {
        if (raycastCamera == null)
            raycastCamera = Camera.main;
    }

    void OnDisable()
    {
        if (dragging)
            Held = false;
    }

    public bool ProjectToDragSurface(Vector3 reference, Vector2 screenPosition, out Vector3 world)
    {
        world = reference;
        if (raycastCamera == null)
            return false;
        Ray ray = raycastCamera.ScreenPointToRay(screenPosition);
        if (dragPlaneCollider != null)
        {
            RaycastHit hit;
            if (!dragPlaneCollider.Raycast(ray, out hit, float.MaxValue))
                return false;
            world = hit.point + dragPlaneOffset * hit.normal;
            return true;
        }
        Plane plane = new Plane(-raycastCamera.transform.forward, reference);
        float t;
        if (!plane.Raycast(ray, out t))
            return false;
        world = ray.GetPoint(t);
        return true;
    }

    void OnDrag(DragGestureRecord gesture)
    {
        if (!enabled)
            return;
        TouchGestures.Finger first = gesture.Fingers.Count > 0 ? gesture.Fingers[0] : null;
        GesturePhase phase = gesture.GetPhase();
        if (phase == GesturePhase.Started)
        {
            Held = true;
            draggingFinger = first;
            return;
        }
        if (!dragging || first != draggingFinger)
            return;
        if (phase != GesturePhase.Updated)
        {
            Held = false;
            return;
        }
        Vector3 move = Vector3.zero;
        Vector3 position = transform.position;
        if (snapToFinger)
        {
            Vector3 projected;
            if (ProjectToDragSurface(position, draggingFinger.position, out projected))
                move = projected - position;
        }
        else
        {
            Vector3 from, to;
            if (ProjectToDragSurface(position, draggingFinger.previousPosition, out from) &&
                ProjectToDragSurface(position, draggingFinger.position, out to))
                move = to - from;
        }
        if (GetComponent<Rigidbody>() == null)
            transform.position = position + move;
        else
            pendingMove += move;
    }

    void OnObjectDrag(DragGestureRecord gesture) { OnDrag(gesture); }

    void FixedUpdate()
    {
        Rigidbody body = GetComponent<Rigidbody>();
        if (!dragging || body == null)
            return;
        body.MovePosition(body.position + pendingMove);
        pendingMove = Vector3.zero;
    }
}
