// How a texture's coordinates are generated instead of read from the mesh.
namespace NorvaEngine
{
    public enum TexGenMode
    {
        None = 0,
        SphereMap = 1,
        EyeLinear = 2,
        ObjectLinear = 3,
        CubeReflect = 4,
        CubeNormal = 5,
    }
}
