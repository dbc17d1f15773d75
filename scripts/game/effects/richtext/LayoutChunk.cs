// A placed piece of a line: a word part, an image or a nested block. Its gap
// is the blank advance after it that belongs to it (and to its hit area).
namespace RichMarkup
{
    public abstract class LayoutChunk : PoolableObject
    {
        public DeviceFont Font;
        public int X;
        public int Y;
        public int Width;
        public int Height;
        public int Gap;

        public abstract void Measure();
        public abstract void Draw(float deltaTime, string link, object context);

        public override void OnAcquire() {}
        public override void OnRelease() {}

        public bool HitTest(int px, int py) { return X <= px && px < X + Width + Gap && Y <= py && py < Y + Height; }

        public int FullWidth { get { return Width + Gap; } }
    }
}
