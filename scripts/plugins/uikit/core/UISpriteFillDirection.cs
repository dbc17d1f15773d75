// The direction of a partial fill: along an axis, or an angular sweep of a
// quarter, half or full turn.
public enum UISpriteFillDirection
{
    AlongX = 0,
    AlongY = 1,
    Sweep90 = 2,
    Sweep180 = 3,
    Sweep360 = 4,
}
