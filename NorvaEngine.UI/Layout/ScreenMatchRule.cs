// How a screen of another shape than the design is matched.
namespace NorvaEngine.UI
{
    public enum ScreenMatchRule
    {
        BlendWidthHeight = 0,
        UseSmallerRatio = 1,
        UseLargerRatio = 2,
    }
}
