// The console device's font: every character half the size wide.
namespace RichMarkup
{
    public class ConsoleFont : DeviceFont
    {
        public override void Draw(string id, int x, int y, int width, int height, HtColor color, string text, bool effectPass,
                                  TextEffect effect, HtColor effectColor, int effectAmount, string link, object context)
        {
            ConsoleDevice.Output.WriteLine(MarkupLiterals.ConsoleTextFormat, ToString(), id, new HtRect(x, y, width, height), color, text,
                                           effectPass, (int)effect, effectColor, effectAmount, link, context);
        }

        public override HtSize Measure(string text) { return new HtSize(text.Length * SpaceWidth(), Size); }
        public override int SpaceWidth() { return Size / 2; }
        public override int LineHeight() { return Size; }
    }
}
