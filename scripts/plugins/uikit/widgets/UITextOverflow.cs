// What a label does when its text does not fit its rectangle.
public enum UITextOverflow
{
    ShrinkToFit = 0,
    ClampToBounds = 1,
    GrowFreely = 2,
    GrowHeight = 3,
}
