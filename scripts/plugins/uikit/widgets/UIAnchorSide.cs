// The nine points of a rectangle a screen anchor sticks to.
public enum UIAnchorSide
{
    LowerLeft = 0,
    MiddleLeft = 1,
    UpperLeft = 2,
    UpperCenter = 3,
    UpperRight = 4,
    MiddleRight = 5,
    LowerRight = 6,
    LowerCenter = 7,
    MiddleCenter = 8,
}
