// What a tween does at its ends: finish, wrap from 1 back to 0, or reverse.
public enum UITweenPlayStyle
{
    PlayOnce = 0,
    Repeat = 1,
    Alternate = 2,
}
