// An integer size in pixels.
using System.Globalization;

namespace RichMarkup
{
    public struct HtSize
    {
        public int Width;
        public int Height;

        public HtSize(int width, int height)
        {
            Width = width;
            Height = height;
        }

        public override string ToString()
        {
            return string.Format(CultureInfo.InvariantCulture, MarkupLiterals.SizeFormat, Width, Height);
        }
    }
}
