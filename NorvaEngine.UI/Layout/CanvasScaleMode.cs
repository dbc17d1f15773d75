// Where a canvas scale adapter takes the scale from.
namespace NorvaEngine.UI
{
    public enum CanvasScaleMode
    {
        FixedPixelSize = 0,
        ScreenSizeRelative = 1,
        FixedPhysicalSize = 2,
    }
}
