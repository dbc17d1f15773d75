// A quick straight stroke: its move, speed, direction once recognised, and the
// turning it made on the way.
using NorvaEngine;

public class SwipeGestureRecord : OneShotGesture
{
    public Vector2 move;
    public float velocity;
    public SwipeDirectionFlags direction = SwipeDirectionFlags.None;
    public int samples;
    public float deviation;
}
