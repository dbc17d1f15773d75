// The default device: writes every fill and draw as one line on standard
// output, so layout can be read without a screen.
namespace RichMarkup
{
    public class ConsoleDevice : RenderDevice
    {
        public static System.IO.TextWriter Output { get { return System.Console.Out; } }

        public override void Update() { Output.WriteLine(MarkupLiterals.ConsoleUpdateText); }

        public override void FillRect(HtRect rect, HtColor color, object context)
        {
            Output.WriteLine(MarkupLiterals.ConsoleFillFormat, rect, color, context);
        }

        public override DeviceImage LoadImage(string name, int frameRate) { return new ConsoleImage(); }

        public override DeviceFont LoadFont(string face, int size, bool bold, bool italic, int spacingX, int spacingY)
        {
            return new ConsoleFont { Face = face, Size = size, Bold = bold, Italic = italic, SpacingX = spacingX, SpacingY = spacingY };
        }
    }
}
