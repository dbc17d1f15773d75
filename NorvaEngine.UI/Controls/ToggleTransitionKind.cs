namespace NorvaEngine.UI
{
    // How a toggle's check mark follows its value: at once, or faded.
    public enum ToggleTransitionKind
    {
        None = 0,
        Fade = 1,
    }
}
