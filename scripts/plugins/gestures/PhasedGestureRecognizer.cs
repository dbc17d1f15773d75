// Reports a continuous gesture when it starts and when it ends or fails; the
// kind raises its own updates.
public abstract class PhasedGestureRecognizer<T> : TypedGestureRecognizer<T> where T : PhasedGesture, new()
{
    protected override void OnStateChange(T gesture)
    {
        switch (gesture.State)
        {
        case GestureState.Started:
        case GestureState.Ended:
            ReportGesture(gesture);
            break;
        case GestureState.Failed:
            if (gesture.PriorState != GestureState.Ready)
                ReportGesture(gesture);
            break;
        }
    }
}
