// A widget's aspect lock.
public enum UIAspectMode
{
    Unlocked = 0,
    HeightFromWidth = 1,
    WidthFromHeight = 2,
}
