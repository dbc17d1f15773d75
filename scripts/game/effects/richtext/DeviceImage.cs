// An image as a device understands it.
namespace RichMarkup
{
    public abstract class DeviceImage
    {
        public abstract void Draw(string id, int x, int y, int width, int height, HtColor tint, string link, object context);
        public abstract int Height();
        public abstract int Width();
    }
}
