// A character of a font: its texture box, its quad relative to the pen, its
// advance, and the size and style it was rendered at.
namespace NorvaEngine
{
    public struct CharacterInfo
    {
        public int index;
        public Rect uv;
        public Rect vert;
        public float width;
        public int size;
        public FontStyle style;
        public bool flipped;
    }
}
