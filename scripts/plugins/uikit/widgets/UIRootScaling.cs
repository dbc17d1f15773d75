// How a screen root chooses its virtual height.
public enum UIRootScaling
{
    ScreenPixels = 0,
    FixedHeight = 1,
    FixedHeightMobile = 2,
}
