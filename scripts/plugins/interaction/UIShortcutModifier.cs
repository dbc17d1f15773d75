// The modifier a key shortcut needs held.
public enum UIShortcutModifier
{
    None = 0,
    Shift = 1,
    Control = 2,
    Alt = 3,
}
