// The pointer event on which a message sender sends its message.
public enum UIMessageTrigger
{
    Click = 0,
    HoverIn = 1,
    HoverOut = 2,
    Press = 3,
    Release = 4,
    DoubleClick = 5,
}
