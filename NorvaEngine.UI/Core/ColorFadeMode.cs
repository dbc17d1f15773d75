namespace NorvaEngine.UI
{
    public enum ColorFadeMode
    {
        All = 0,
        RGB = 1,
        Alpha = 2,
    }
}
