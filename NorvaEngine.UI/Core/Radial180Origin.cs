namespace NorvaEngine.UI
{
    public enum Radial180Origin
    {
        Bottom = 0,
        Left = 1,
        Top = 2,
        Right = 3,
    }
}
