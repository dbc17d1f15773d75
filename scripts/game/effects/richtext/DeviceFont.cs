// A font as a device understands it; its text form is also the cache key of
// devices that share one font per face, size and style.
namespace RichMarkup
{
    public abstract class DeviceFont
    {
        public string Face { get; set; }
        public int Size { get; set; }
        public bool Bold { get; set; }
        public bool Italic { get; set; }
        public int SpacingX { get; set; }
        public int SpacingY { get; set; }

        public abstract void Draw(string id, int x, int y, int width, int height, HtColor color, string text, bool effectPass,
                                  TextEffect effect, HtColor effectColor, int effectAmount, string link, object context);
        public abstract HtSize Measure(string text);
        public abstract int SpaceWidth();
        public abstract int LineHeight();

        public override string ToString()
        {
            return string.Format(System.Globalization.CultureInfo.InvariantCulture, MarkupLiterals.FontFormat, Face, Size,
                                 Bold ? MarkupLiterals.BoldMark : string.Empty, Italic ? MarkupLiterals.ItalicMark : string.Empty);
        }
    }
}
