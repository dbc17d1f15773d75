namespace NorvaEngine.EventSystems
{
    public enum FramePress
    {
        Pressed = 0,
        Released = 1,
        PressedThenReleased = 2,
        Unchanged = 3,
    }
}
