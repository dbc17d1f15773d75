// How a light is drawn: chosen by importance, always per pixel, or never per pixel.
namespace NorvaEngine
{
    public enum LightRenderMode
    {
        Auto = 0,
        ForcePixel = 1,
        ForceVertex = 2,
    }
}
