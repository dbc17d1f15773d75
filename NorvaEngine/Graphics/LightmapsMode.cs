// How the scene's lightmaps are used.
namespace NorvaEngine
{
    public enum LightmapsMode
    {
        Single = 0,
        Dual = 1,
        Directional = 2,
        Reserved = 3,
    }
}
