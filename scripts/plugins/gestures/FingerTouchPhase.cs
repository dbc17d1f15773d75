// Where a finger slot is in its touch: up, just down, moving or holding still.
public enum FingerTouchPhase
{
    None = 0,
    Begin = 1,
    Moving = 2,
    Stationary = 3,
}
