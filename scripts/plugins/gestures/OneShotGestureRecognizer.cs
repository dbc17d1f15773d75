// Reports a discrete gesture once, when it is recognised.
public abstract class OneShotGestureRecognizer<T> : TypedGestureRecognizer<T> where T : OneShotGesture, new()
{
    protected override void OnStateChange(T gesture)
    {
        if (gesture.State == GestureState.Ended)
            ReportGesture(gesture);
    }
}
