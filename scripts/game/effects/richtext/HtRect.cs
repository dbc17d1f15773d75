// An integer rectangle in pixels: top-left corner and size, y downwards.
using System.Globalization;

namespace RichMarkup
{
    public struct HtRect
    {
        public int X;
        public int Y;
        public int Width;
        public int Height;

        public HtRect(int x, int y, int width, int height)
        {
            X = x;
            Y = y;
            Width = width;
            Height = height;
        }

        public int Left { get { return X; } }
        public int Top { get { return Y; } }
        public int Right { get { return X + Width; } }
        public int Bottom { get { return Y + Height; } }

        public HtRect Offset(int dx, int dy) { return new HtRect(X + dx, Y + dy, Width, Height); }

        public override string ToString()
        {
            return string.Format(CultureInfo.InvariantCulture, MarkupLiterals.RectFormat, X, Y, Width, Height);
        }
    }
}
