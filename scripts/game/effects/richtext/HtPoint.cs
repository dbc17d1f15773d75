// An integer point in pixels, y downwards.
using System.Globalization;

namespace RichMarkup
{
    public struct HtPoint
    {
        public int X;
        public int Y;

        public HtPoint(int x, int y)
        {
            X = x;
            Y = y;
        }

        public override string ToString() { return string.Format(CultureInfo.InvariantCulture, MarkupLiterals.PointFormat, X, Y); }
    }
}
