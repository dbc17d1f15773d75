// How shrinking treats a dynamic font: scaled glyphs, or (CrispAlways) smaller
// rendered sizes rasterised at the screen's pixel density.
public enum UITextCrispness
{
    CrispOff = 0,
    CrispDefault = 1,
    CrispAlways = 2,
}
