// Horizontal alignment of a text's lines; Automatic follows the label's pivot.
public enum UITextAlignment
{
    Automatic = 0,
    Left = 1,
    Center = 2,
    Right = 3,
    Justified = 4,
}
