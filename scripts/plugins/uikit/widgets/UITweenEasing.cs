// How a tween shapes its factor; any other value is linear.
public enum UITweenEasing
{
    Linear = 0,
    SineEaseIn = 1,
    SineEaseOut = 2,
    SineEaseInOut = 3,
    BounceAtEnd = 4,
    BounceAtStart = 5,
}
