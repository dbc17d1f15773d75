// Turns the object with a two-finger twist about a world, object or camera axis.
using NorvaEngine;

public class TBTwistRotator : MonoBehaviour
{
    public enum Axis
    {
        WorldX = 0,
        WorldY = 1,
        WorldZ = 2,
        ObjectX = 3,
        ObjectY = 4,
        ObjectZ = 5,
        CameraX = 6,
        CameraY = 7,
        CameraZ = 8,
    }

    public Camera referenceCamera;
    public float sensitivity = 1f;
    public Axis rotationAxis = Axis.WorldY;

    void Start()
    {
        if (referenceCamera == null)
            referenceCamera = Camera.main;
    }

    public Vector3 AxisVector()
    {
        switch (rotationAxis)
        {
        case Axis.WorldX: return Vector3.right;
        case Axis.WorldY: return Vector3.up;
        case Axis.WorldZ: return Vector3.forward;
        case Axis.ObjectX: return transform.right;
        case Axis.ObjectY: return transform.up;
        case Axis.ObjectZ: return transform.forward;
        case Axis.CameraX: return referenceCamera.transform.right;
        case Axis.CameraY: return referenceCamera.transform.up;
        case Axis.CameraZ: return referenceCamera.transform.forward;
        default:
            Debug.LogWarning("Unknown twist rotation axis " + (int)rotationAxis);
            return Vector3.forward;
        }
    }

    void OnTwist(TwistGestureRecord gesture)
    {
        float angle = sensitivity * gesture.deltaRotation;
        transform.rotation = Quaternion.AngleAxis(angle, AxisVector()) * transform.rotation;
    }
}
