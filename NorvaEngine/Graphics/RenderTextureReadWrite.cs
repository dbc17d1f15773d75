// How a render texture converts colours when it is read and written.
namespace NorvaEngine
{
    public enum RenderTextureReadWrite
    {
        // sRGB conversion exactly when the project renders in linear colour space.
        Default = 0,
        // No conversion.
        Linear = 1,
        // sRGB conversion (effective in linear colour space only).
        sRGB = 2,
    }
}
