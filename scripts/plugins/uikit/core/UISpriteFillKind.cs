// How a sprite's image covers its widget's rectangle.
public enum UISpriteFillKind
{
    Stretch = 0,
    NineSlice = 1,
    Tile = 2,
    PartialFill = 3,
    PerEdge = 4,
}
