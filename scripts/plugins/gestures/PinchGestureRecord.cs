// Two fingers moving apart or together: the gap and its last reported change.
public class PinchGestureRecord : PhasedGesture
{
    public float delta;
    public float gap;

    public float Delta { get { return delta; } }
    public float Gap { get { return gap; } }
}
