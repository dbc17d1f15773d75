// How an aspect ratio keeper sizes its rect.
namespace NorvaEngine.UI
{
    public enum AspectRule
    {
        None = 0,
        WidthDrivesHeight = 1,
        HeightDrivesWidth = 2,
        FitInsideParent = 3,
        CoverParent = 4,
    }
}
