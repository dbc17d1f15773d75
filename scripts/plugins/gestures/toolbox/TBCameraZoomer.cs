// Zooms a camera with a pinch, by moving it along its view axis or narrowing
// its field of view (orthographic size for an orthographic camera); the zoom
// amount is kept between a minimum and a maximum and eased towards its goal.
using NorvaEngine;

public class TBCameraZoomer : MonoBehaviour
{
    public enum Method
    {
        Dolly = 0,
        Lens = 1,
    }

    public Method method = Method.Dolly;
    public float sensitivity = 5f;
    public float minZoomAmount;
    public float maxZoomAmount = 50f;
    public float smoothSpeed = 4f;
    public Vector3 defaultPosition;
    public float defaultFieldOfView;
    public float defaultOrthoSize;
    float idealZoomAmount;
    float zoomAmount;

    public Vector3 BasePosition { get { return defaultPosition; } set { defaultPosition = value; } }
    public float BaseFieldOfView { get { return defaultFieldOfView; } set { defaultFieldOfView = value; } }
    public float BaseOrthoSize { get { return defaultOrthoSize; } set { defaultOrthoSize = value; } }

    public float GoalZoom
    {
        get { return idealZoomAmount; }
        set { idealZoomAmount = Mathf.Clamp(value, minZoomAmount, maxZoomAmount); }
    }

    public float Zoom
    {
        get { return zoomAmount; }
        set
        {
            zoomAmount = Mathf.Clamp(value, minZoomAmount, maxZoomAmount);
            Apply(zoomAmount);
        }
    }

    // With no range to span the zoom is all the way in.
    public float ZoomFraction
    {
        get { return maxZoomAmount > minZoomAmount ? (zoomAmount - minZoomAmount) / (maxZoomAmount - minZoomAmount) : 1f; }
    }

    public float CameraFieldOfView
    {
        get { return GetComponent<Camera>().fieldOfView; }
        set { GetComponent<Camera>().fieldOfView = value; }
    }

    public void CaptureBase()
    {
        defaultPosition = transform.position;
        Camera camera = GetComponent<Camera>();
        if (camera != null)
        {
            defaultFieldOfView = camera.fieldOfView;
            defaultOrthoSize = camera.orthographicSize;
        }
    }

    void Start()
    {
        if (GetComponent<PinchGestureRecognizer>() == null)
        {
            Debug.LogWarning("TBCameraZoomer on " + name + " needs a pinch recognizer on the same object");
            enabled = false;
        }
        CaptureBase();
    }

    void OnPinch(PinchGestureRecord gesture) { GoalZoom += sensitivity * TouchGestures.Convert(gesture.delta, LengthUnit.Pixels, LengthUnit.Centimeters); }

    void Apply(float z)
    {
        if (method == Method.Dolly)
            transform.position = defaultPosition + z * transform.forward;
        else if (method == Method.Lens)
        {
            Camera camera = GetComponent<Camera>();
            if (camera == null)
                return;
            if (camera.orthographic)
                camera.orthographicSize = Mathf.Max(defaultOrthoSize - z, 0.1f);
            else
                camera.fieldOfView = Mathf.Max(defaultFieldOfView - z, 0.1f);
        }
    }

    void Update() { Zoom = ToolboxEasing.Toward(zoomAmount, idealZoomAmount, smoothSpeed); }
}
