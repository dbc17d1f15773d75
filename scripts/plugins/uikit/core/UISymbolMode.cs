// Whether a bitmap font's inline symbols are drawn, and whether they take the
// text's colour (Colored) or keep their own (Normal, only the alpha applies).
public enum UISymbolMode
{
    None = 0,
    Normal = 1,
    Colored = 2,
}
