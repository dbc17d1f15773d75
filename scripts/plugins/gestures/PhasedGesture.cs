// A gesture that lasts (drag, pinch, twist) and reports its phase throughout.
public abstract class PhasedGesture : Gesture
{
    public GesturePhase GetPhase()
    {
        switch (State)
        {
        case GestureState.Started: return GesturePhase.Started;
        case GestureState.InProgress: return GesturePhase.Updated;
        case GestureState.Failed:
        case GestureState.Ended: return GesturePhase.Ended;
        default: return GesturePhase.None;
        }
    }
}
