// The two kinds of finger motion event.
public enum MotionKind
{
    Move = 0,
    Stationary = 1,
}
