namespace NorvaEngine.UI
{
    public enum VerticalOrigin
    {
        Bottom = 0,
        Top = 1,
    }
}
