// Scales the object with a pinch, eased towards the goal and clamped.
using NorvaEngine;

public class TBPinchScaler : MonoBehaviour
{
    public Vector3 axisWeights = Vector3.one;
    public float minScale = 0.5f;
    public float maxScale = 2f;
    public float sensitivity = 1f;
    public float smoothSpeed = 12f;
    float idealScale = 1f;
    float scale = 1f;
    Vector3 baseScale = Vector3.one;

    public float Factor
    {
        get { return scale; }
        set
        {
            value = Mathf.Clamp(value, minScale, maxScale);
            if (value == scale)
                return;
            scale = value;
            transform.localScale = Vector3.Scale(scale * baseScale, axisWeights);
        }
    }

    public float GoalFactor
    {
        get { return idealScale; }
        set { idealScale = Mathf.Clamp(value, minScale, maxScale); }
    }

    void Start()
    {
        baseScale = transform.localScale;
        GoalFactor = scale;
    }

    void Update() { Factor = ToolboxEasing.Toward(scale, idealScale, smoothSpeed); }

    void OnPinch(PinchGestureRecord gesture)
    {
        GoalFactor += sensitivity * TouchGestures.Convert(gesture.delta, LengthUnit.Pixels, LengthUnit.Centimeters);
    }
}
