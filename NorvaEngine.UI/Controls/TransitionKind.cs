namespace NorvaEngine.UI
{
    // How a control shows its visual state.
    public enum TransitionKind
    {
        None = 0,
        ColorTint = 1,
        SpriteSwap = 2,
        Animation = 3,
    }
}
