// A word or word part in one style, drawn with its decorations.
namespace RichMarkup
{
    public class TextChunk : LayoutChunk
    {
        public string Text;
        public string Id;
        public int Decoration;
        public bool DecorationDiffers;
        public HtColor Color;
        public bool WordFollows;

        public override void Measure()
        {
            HtSize size = Font.Measure(Text);
            Width = size.Width;
            Height = size.Height;
        }

        protected void DrawDecorations(object context)
        {
            // An underline runs on under the blank to the next word of the same run.
            int length = DecorationDiffers ? Width : Width + Gap;
            if ((Decoration & 1) != 0)
                RichTextConfig.Device.FillRect(new HtRect(X, Y + Height, length, 1), Color, context);
            if ((Decoration & 2) != 0)
                RichTextConfig.Device.FillRect(new HtRect(X, Y + Height - Height / 2, length, 1), Color, context);
        }

        public override void Draw(float deltaTime, string link, object context)
        {
            DrawDecorations(context);
            Font.Draw(Id, X, Y, Width, Height, Color, Text, false, TextEffect.None, HtColor.NamedColors[7], 0, link, context);
        }

        public override string ToString() { return Text ?? MarkupLiterals.NullChunkText; }
    }
}
