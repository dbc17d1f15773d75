// One glyph as the text layout draws it: its quad relative to the pen at the
// top of the line (y up, so glyphs lie below 0), its texture corners, advance,
// packed colour channel and whether it is stored rotated.
using NorvaEngine;

public class UIGlyphInfo
{
    public Vector2 posLow;
    public Vector2 posHigh;
    public Vector2 uvLow;
    public Vector2 uvHigh;
    public float advance;
    public int channel;
    public bool uvRotated;
}
