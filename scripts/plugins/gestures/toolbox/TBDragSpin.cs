// Turns its object about two axes while a one-finger drag runs, coasting with
// a decaying angular velocity after release and returning to an idle rotation
// when left alone. The drag recognizer on the same object sends it the drags.
using NorvaEngine;

public class TBDragSpin : MonoBehaviour
{
    Transform cachedTransform;
    DragGestureRecord currentDrag;
    public bool dragTurns = true;
    public float sensitivity = 360f;
    public float dragAcceleration = 40f;
    public float releaseDamping = 15f;
    public bool invert;
    public float pitchMinimum = -60f;
    public float pitchMaximum = 60f;
    public float idleReturnSpeed = 7f;
    public Vector2 angularVelocity;
    Quaternion idleRotation = Quaternion.identity;
    bool manualControl;

    void Awake() { cachedTransform = transform; }

    void Start()
    {
        idleRotation = cachedTransform.rotation;
        manualControl = false;
        if (GetComponent<DragGestureRecognizer>() == null)
        {
            Debug.LogWarning("TBDragSpin on " + name + " needs a drag recognizer on the same object");
            enabled = false;
        }
    }

    void OnDrag(DragGestureRecord gesture) { currentDrag = gesture.GetPhase() == GesturePhase.Ended ? null : gesture; }

    public Quaternion RestRotation
    {
        get { return idleRotation; }
        set
        {
            idleRotation = value;
            manualControl = false;
        }
    }

    public void AimRestAt(Vector3 point) { RestRotation = Quaternion.LookRotation(point - cachedTransform.position, Vector3.up); }

    public bool HasDrag { get { return currentDrag != null; } }
    public bool ManualControl { get { return manualControl; } }

    static float Signed(float angle) { return angle > 180f ? angle - 360f : angle; }

    void Update()
    {
        if (currentDrag != null && dragTurns)
            manualControl = true;
        float dt = Time.deltaTime;
        if (!manualControl)
        {
            cachedTransform.rotation = idleReturnSpeed > 0f ? Quaternion.Slerp(cachedTransform.rotation, idleRotation, dt * idleReturnSpeed)
                                                            : idleRotation;
            return;
        }
        Vector3 angles = cachedTransform.localEulerAngles;
        Vector2 target = Vector2.zero;
        float rate = releaseDamping;
        if (currentDrag != null)
        {
            target = sensitivity * TouchGestures.Convert(currentDrag.deltaMove, LengthUnit.Pixels, LengthUnit.Centimeters);
            rate = dragAcceleration;
        }
        angularVelocity = Vector2.Lerp(angularVelocity, target, dt * rate);
        Vector2 step = dt * angularVelocity;
        if (invert)
            step = -step;
        angles.x = Mathf.Clamp(Signed(angles.x + step.y), pitchMinimum, pitchMaximum);
        angles.y -= step.x;
        cachedTransform.localEulerAngles = angles;
    }
}
