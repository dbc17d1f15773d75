// When an interaction trigger plays.
public enum UITriggerCondition
{
    Click = 0,
    Hover = 1,
    Press = 2,
    HoverStart = 3,
    HoverEnd = 4,
    PressStart = 5,
    PressEnd = 6,
    SwitchChanged = 7,
    SwitchedOn = 8,
    SwitchedOff = 9,
    DoubleClick = 10,
    Select = 11,
    SelectStart = 12,
    SelectEnd = 13,
}
