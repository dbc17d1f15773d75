// A gesture reported once, when it is recognised (tap, long press, swipe, drawn shape).
public abstract class OneShotGesture : Gesture
{
}
