// Mirroring of a sprite's texture coordinates.
public enum UISpriteFlip
{
    None = 0,
    MirrorX = 1,
    MirrorY = 2,
    MirrorBoth = 3,
}
