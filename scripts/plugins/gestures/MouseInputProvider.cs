// Fingers from the mouse buttons, with a second finger emulated for pinch and
// twist: an input axis spreads or turns two fingers round the point where the
// mouse was when the axis began to move, and holding the pivot key pins one
// finger where it went down while the other follows the mouse.
using NorvaEngine;

public class MouseInputProvider : InputProvider
{
    public string pinchAxis = GestureNames.MouseAxis;
    public string twistAxis = GestureNames.MouseAxis;
    public int maxButtons = 3;
    public float pinchAxisScale = 100f;
    public float pinchResetTimeDelay = 0.15f;
    public float initialPinchDistance = 150f;
    public float twistAxisScale = 100f;
    public int twistKey = 306;
    public float twistResetTimeDelay = 0.15f;
    public int pivotKey = 308;
    public int twistAndPinchKey = 304;

    readonly Vector2[] emulatedPositions = new Vector2[2];
    bool settingPivot;
    Vector2 pivot;
    bool pinching;
    float pinchResetTime;
    float pinchDistance = 150f;
    bool twisting;
    float twistAngle;
    float twistResetTime;

    void Start() { pinchDistance = initialPinchDistance; }

    public override int MaxFingersDown() { return maxButtons; }

    public override void ReadFinger(int fingerIndex, out bool down, out Vector2 position)
    {
        down = Input.GetMouseButton(fingerIndex);
        position = Input.mousePosition;
        if ((pinching || twisting || settingPivot) && (fingerIndex == 0 || fingerIndex == 1))
        {
            down = true;
            position = emulatedPositions[fingerIndex];
        }
    }

    protected override void SampleFrame()
    {
        float now = Time.time;
        bool wasEmulating = pinching || twisting;
        Vector2 mouse = Input.mousePosition;

        float pinchDelta = pinchAxisScale * Input.GetAxis(pinchAxis);
        if (Mathf.Abs(pinchDelta) > 0.0001f)
        {
            if (!pinching)
            {
                pinching = true;
                pinchDistance = initialPinchDistance;
            }
            pinchResetTime = now + pinchResetTimeDelay;
            pinchDistance = Mathf.Max(5f, pinchDistance + pinchDelta);
        }
        else if (now >= pinchResetTime)
        {
            pinching = false;
            pinchDistance = initialPinchDistance;
        }

        float twistDelta = twistAxisScale * Input.GetAxis(twistAxis);
        if (twistKey != 0 && Input.GetKey(twistKey) && Mathf.Abs(twistDelta) > 0.0001f)
        {
            if (!twisting)
            {
                twisting = true;
                twistAngle = 0f;
            }
            twistResetTime = now + twistResetTimeDelay;
            twistAngle += twistDelta;
        }
        else if (now >= twistResetTime)
        {
            twisting = false;
            twistAngle = 0f;
        }

        if (pinching || twisting)
        {
            if (!wasEmulating)
                pivot = mouse;
            float angle = 0f;
            float distance = initialPinchDistance;
            if (pinching && twisting && Input.GetKey(twistAndPinchKey))
            {
                angle = twistAngle * 0.017453292f;
                distance = pinchDistance;
            }
            else if (twisting)
                angle = twistAngle * 0.017453292f;
            else
                distance = pinchDistance;
            Vector2 half = 0.5f * distance * new Vector2(Mathf.Cos(angle), Mathf.Sin(angle));
            emulatedPositions[0] = pivot - half;
            emulatedPositions[1] = pivot + half;
        }

        if (!Input.GetKey(pivotKey))
        {
            settingPivot = false;
            return;
        }
        if (Input.GetKeyDown(pivotKey))
            pivot = mouse;
        if (!settingPivot && Vector2.Distance(mouse, pivot) > 50f)
            settingPivot = true;
        if (settingPivot)
        {
            emulatedPositions[0] = pivot;
            emulatedPositions[1] = mouse;
        }
    }
}
