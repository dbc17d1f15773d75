// A drag being followed: the movement of the last update, the position of the
// last update that moved and the previous movement.
using NorvaEngine;

public class DragGestureRecord : PhasedGesture
{
    public Vector2 deltaMove;
    public Vector2 lastPosition;
    public Vector2 lastDelta;

    public Vector2 DeltaMove { get { return deltaMove; } }
    public Vector2 GetGestureMoveDelta() { return Position - StartPosition; }
}
