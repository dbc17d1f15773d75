namespace NorvaEngine.UI
{
    public enum Radial360Origin
    {
        Bottom = 0,
        Right = 1,
        Top = 2,
        Left = 3,
    }
}
