// How the lines of a text block line up.
namespace NorvaEngine
{
    public enum TextAlignment
    {
        Left = 0,
        Center = 1,
        Right = 2,
    }
}
