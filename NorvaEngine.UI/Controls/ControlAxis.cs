namespace NorvaEngine.UI
{
    // The axis a scrollbar or a slider moves along.
    public enum ControlAxis
    {
        Horizontal = 0,
        Vertical = 1,
    }
}
