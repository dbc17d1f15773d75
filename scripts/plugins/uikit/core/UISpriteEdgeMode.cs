// How the centre or one edge cell of a sliced sprite is drawn.
public enum UISpriteEdgeMode
{
    Hidden = 0,
    Stretch = 1,
    Tile = 2,
}
