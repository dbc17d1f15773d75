namespace NorvaEngine.UI
{
    public enum HorizontalOrigin
    {
        Left = 0,
        Right = 1,
    }
}
