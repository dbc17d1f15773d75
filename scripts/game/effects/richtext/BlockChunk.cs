// A nested block: a document of its own, compiled from the same tokens and
// positioned once, at its first draw.
using System.Collections.Generic;
using RichMarkup.Core;

namespace RichMarkup
{
    public class BlockChunk : LayoutChunk
    {
        public CompiledText Document;
        public bool Positioned;

        public override void OnAcquire()
        {
            Positioned = false;
            Document = RichTextConfig.GetCompiledText();
        }

        public override void OnRelease()
        {
            if (Document != null)
                Document.Release();
            Document = null;
        }

        public void Compile(IEnumerator<MarkupToken> tokens, int width, string id, DeviceFont font, HtColor color, TextAlign align,
                            VertAlign valign, int depth = 1)
        {
            Document.CompileTokens(tokens, width, id, font, color, align, valign, depth);
            Positioned = false;
        }

        public override void Measure()
        {
            Width = Document.Width;
            Height = Document.Height;
        }

        public override void Draw(float deltaTime, string link, object context)
        {
            if (!Positioned)
            {
                Document.Offset(X, Y);
                Positioned = true;
            }
            Document.Draw(deltaTime, context);
        }
    }
}
