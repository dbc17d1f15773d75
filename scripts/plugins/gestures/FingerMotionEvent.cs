// A finger's move or stay-still episode, with a position of its own.
using NorvaEngine;

public class FingerMotionEvent : FingerEvent
{
    public MotionPhase phase = MotionPhase.None;
    Vector2 position;
    public float startTime;

    public MotionPhase Phase { get { return phase; } }
    public override Vector2 Position { get { return position; } set { position = value; } }
    public float TimeSinceStart { get { return Mathf.Max(0f, Time.time - startTime); } }
}
