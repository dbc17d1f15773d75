namespace NorvaEngine.UI
{
    // What one key event leaves a field to do: keep editing, or stop.
    public enum EditResult
    {
        Continue = 0,
        Finish = 1,
    }
}
