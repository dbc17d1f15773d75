// The renderer that draws the mesh of its game object's MeshFilter; every member
// is the renderer base's.
namespace NorvaEngine
{
    public sealed class MeshRenderer : Renderer
    {
    }
}
