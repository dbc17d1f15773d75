// The eight swipe directions as bits, so that a set of accepted ones is one value.
[System.Flags]
public enum SwipeDirectionFlags
{
    None = 0,
    Right = 1,
    Left = 2,
    Up = 4,
    Down = 8,
    UpperLeft = 16,
    UpperRight = 32,
    LowerRight = 64,
    LowerLeft = 128,
    All = 255,
}
