namespace NorvaEngine.UI
{
    public enum ControlVisualState
    {
        Normal = 0,
        Highlighted = 1,
        Pressed = 2,
        Disabled = 3,
    }
}
