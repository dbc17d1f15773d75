// A text chunk with a shadow or outline, drawn as effect passes under the text.
namespace RichMarkup
{
    public class EffectTextChunk : TextChunk
    {
        public int EffectKind;
        public HtColor EffectColor;
        public int EffectAmount;

        public override void Draw(float deltaTime, string link, object context)
        {
            TextEffect kind = (TextEffect)EffectKind;
            bool blank = Text != null && Text.Length == 1 && Text[0] < 33;
            if (!blank)
            {
                int a = EffectAmount;
                if (EffectKind == 1)
                    Pass(a, a, kind, context);
                else if (EffectKind == 2)
                {
                    Pass(a, 0, kind, context);
                    Pass(-a, 0, kind, context);
                    Pass(0, a, kind, context);
                    Pass(0, -a, kind, context);
                }
            }
            DrawDecorations(context);
            Font.Draw(Id, X, Y, Width, Height, Color, Text, false, kind, EffectColor, EffectAmount, link, context);
        }

        void Pass(int dx, int dy, TextEffect kind, object context)
        {
            HtRect moved = new HtRect(X, Y, Width, Height).Offset(dx, dy);
            Font.Draw(null, moved.X, moved.Y, moved.Width, moved.Height, EffectColor, Text, true, kind, EffectColor, EffectAmount, null,
                      context);
        }
    }
}
