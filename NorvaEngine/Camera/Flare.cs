// A lens flare asset: textured elements a lens flare or a light draws along
// the line from its source through the screen centre.
namespace NorvaEngine
{
    public sealed class Flare : Object
    {
    }
}
