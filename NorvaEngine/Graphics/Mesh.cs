// The script-side handle of a mesh asset. Its geometry lives in the engine.
namespace NorvaEngine
{
    public sealed partial class Mesh : Object
    {
    }
}
