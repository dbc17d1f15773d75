// The phase a continuous gesture reports to its receivers.
public enum GesturePhase
{
    None = 0,
    Started = 1,
    Updated = 2,
    Ended = 3,
}
