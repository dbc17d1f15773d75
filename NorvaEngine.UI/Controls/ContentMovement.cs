namespace NorvaEngine.UI
{
    // How far a scroll view's content may leave the view.
    public enum ContentMovement
    {
        Unrestricted = 0,
        Elastic = 1,
        Clamped = 2,
    }
}
