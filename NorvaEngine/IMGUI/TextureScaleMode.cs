// How a texture fills a rectangle.
namespace NorvaEngine
{
    public enum TextureScaleMode
    {
        StretchToFill = 0,
        ScaleAndCrop = 1,
        ScaleToFit = 2,
    }
}
