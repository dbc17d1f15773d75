// The phase of a finger's move or stay-still episode.
public enum MotionPhase
{
    None = 0,
    Started = 1,
    Updated = 2,
    Ended = 3,
}
