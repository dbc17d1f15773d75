// What draws rich text: fills, images and fonts, each device with its own caches.
namespace RichMarkup
{
    public abstract class RenderDevice
    {
        public abstract void Update();
        public abstract void FillRect(HtRect rect, HtColor color, object context);
        public abstract DeviceImage LoadImage(string name, int frameRate);
        public abstract DeviceFont LoadFont(string face, int size, bool bold, bool italic, int spacingX, int spacingY);
    }
}
