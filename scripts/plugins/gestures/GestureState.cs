// Where a gesture record is in its recognition. Retry is only ever answered by
// a recognition step and never stored.
public enum GestureState
{
    Ready = 0,
    Started = 1,
    InProgress = 2,
    Failed = 3,
    Ended = 4,
    Retry = 5,
}
