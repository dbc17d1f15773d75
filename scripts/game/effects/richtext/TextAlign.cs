// Horizontal placement of a line's chunks.
namespace RichMarkup.Core
{
    public enum TextAlign
    {
        Left = 0,
        Right = 1,
        Center = 2,
        Justify = 3
    }
}
