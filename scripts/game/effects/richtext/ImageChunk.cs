// An image placed in a line.
namespace RichMarkup
{
    public class ImageChunk : LayoutChunk
    {
        public DeviceImage Image;
        public string Id;
        public HtColor Tint = HtColor.NamedColors[7];

        public override void Measure()
        {
            Width = Image.Width();
            Height = Image.Height();
        }

        public override void OnRelease() { Image = null; }

        public override void Draw(float deltaTime, string link, object context)
        {
            Image.Draw(Id, X, Y, Width, Height, Tint, link, context);
        }
    }
}
