namespace NorvaEngine.UI
{
    public enum Radial90Origin
    {
        BottomLeft = 0,
        TopLeft = 1,
        TopRight = 2,
        BottomRight = 3,
    }
}
