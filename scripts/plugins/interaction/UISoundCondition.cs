// When a sound trigger plays; Custom plays only when code asks.
public enum UISoundCondition
{
    Click = 0,
    PointerEnter = 1,
    PointerLeave = 2,
    Press = 3,
    Release = 4,
    Custom = 5,
}
