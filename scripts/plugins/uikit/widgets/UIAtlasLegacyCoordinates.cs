// The unit of an atlas's older sprite rectangles.
public enum UIAtlasLegacyCoordinates
{
    Pixels = 0,
    TextureCoordinates = 1,
}
