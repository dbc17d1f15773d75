// A hover event entering or leaving an object.
public enum HoverPhase
{
    None = 0,
    Enter = 1,
    Exit = 2,
}
