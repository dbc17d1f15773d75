// The mesh a sprite is drawn with.
namespace NorvaEngine
{
    public enum SpriteMeshType
    {
        // The sprite's whole rectangle as a quad.
        FullRect = 0,
        // A mesh over the rectangle's visible pixels.
        Tight = 1,
    }
}
