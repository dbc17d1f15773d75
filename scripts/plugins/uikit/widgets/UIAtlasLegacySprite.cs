// A sprite record of an atlas's older list: floating-point outer and inner
// rectangles (y from the top) and paddings as fractions of the outer size.
using NorvaEngine;

[System.Serializable]
public class UIAtlasLegacySprite
{
    public string name = UIKitTexts.DefaultSpriteName;
    public Rect outer = new Rect(0f, 0f, 1f, 1f);
    public Rect inner = new Rect(0f, 0f, 1f, 1f);
    public bool rotated;
    public float paddingLeft;
    public float paddingRight;
    public float paddingTop;
    public float paddingBottom;

    public bool HasPadding() { return paddingLeft != 0f || paddingRight != 0f || paddingTop != 0f || paddingBottom != 0f; }
}
