// What a key shortcut does: press and click its object, or select it.
public enum UIShortcutAction
{
    PressAndClick = 0,
    Select = 1,
}
