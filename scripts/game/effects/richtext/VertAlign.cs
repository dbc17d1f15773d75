// Vertical placement of a chunk within its line.
namespace RichMarkup.Core
{
    public enum VertAlign
    {
        Top = 0,
        Middle = 1,
        Bottom = 2
    }
}
