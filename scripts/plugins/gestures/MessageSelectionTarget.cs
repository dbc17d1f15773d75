// Which picked object, besides the message target, receives a gesture's message.
public enum MessageSelectionTarget
{
    Default = 0,
    StartSelection = 1,
    CurrentSelection = 2,
    None = 3,
}
