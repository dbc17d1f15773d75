// What a texture shows outside its 0..1 coordinates.
namespace NorvaEngine
{
    public enum TextureWrapMode
    {
        Repeat = 0,
        Clamp = 1,
    }
}
