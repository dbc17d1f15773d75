// The cell a grid fills first.
namespace NorvaEngine.UI
{
    public enum GridStartCorner
    {
        TopLeft = 0,
        TopRight = 1,
        BottomLeft = 2,
        BottomRight = 3,
    }
}
