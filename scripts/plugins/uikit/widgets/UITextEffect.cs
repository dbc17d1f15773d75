// A label's effect: a drop shadow, or an outline of four diagonal copies.
public enum UITextEffect
{
    Plain = 0,
    DropShadow = 1,
    Outlined = 2,
}
