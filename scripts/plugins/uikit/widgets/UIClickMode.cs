// The click rule of one press: none, always over the pressed object, or only
// while a drag has not moved beyond the click distance.
public enum UIClickMode
{
    Off = 0,
    Always = 1,
    WithinTolerance = 2,
}
