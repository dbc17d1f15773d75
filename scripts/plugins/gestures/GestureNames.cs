// Every message, node and axis name of the gesture kit in one place: a
// recognizer's default message is the name its toolbox receivers define as
// their handler, so the two can never drift apart.
public static class GestureNames
{
    public const string ProviderSelection = "OnSelectInputProvider";
    public const string FingerPrefix = "Finger";

    public const string Tap = "OnTap";
    public const string DoubleTap = "OnDoubleTap";
    public const string Drag = "OnDrag";
    public const string LongPress = "OnLongPress";
    public const string Swipe = "OnSwipe";
    public const string Pinch = "OnPinch";
    public const string Twist = "OnTwist";
    public const string PointCloud = "OnCustomGesture";

    // The named two-finger recognizers of the rig; the first is the orbiter's pan drag.
    public const string TwoFingerDrag = "OnTwoFingerDrag";
    public const string TwoFingerTap = "OnTwoFingerTap";
    public const string TwoFingerLongPress = "OnTwoFingerLongPress";
    public const string TwoFingerSwipe = "OnTwoFingerSwipe";

    public const string FingerDown = "OnFingerDown";
    public const string FingerUp = "OnFingerUp";
    public const string FingerHover = "OnFingerHover";
    public const string FingerMove = "OnFingerMove";
    public const string FingerStationary = "OnFingerStationary";

    // The object dragger's second handler name.
    public const string ObjectDrag = "OnObjectDrag";

    public const string FingerEventsNode = "Finger Event Detectors";
    public const string SingleFingerNode = "Single Finger Gestures";
    public const string TwoFingerNode = "Two Finger Gestures";

    public const string MouseAxis = "Mouse ScrollWheel";
}
