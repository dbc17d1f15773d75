// The depth textures a camera renders before its scene.
namespace NorvaEngine
{
    [System.Flags]
    public enum DepthTextureMode
    {
        None = 0,
        Depth = 1,
        DepthNormals = 2,
    }
}
