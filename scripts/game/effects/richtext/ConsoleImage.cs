// The console device's image: 32 by 32.
namespace RichMarkup
{
    public class ConsoleImage : DeviceImage
    {
        public override void Draw(string id, int x, int y, int width, int height, HtColor tint, string link, object context)
        {
            ConsoleDevice.Output.WriteLine(MarkupLiterals.ConsoleImageFormat, ToString(), id, new HtRect(x, y, width, height), tint, link,
                                           context);
        }

        public override int Height() { return 32; }
        public override int Width() { return 32; }
    }
}
