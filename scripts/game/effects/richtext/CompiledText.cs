// One markup text laid out for a width: compiled into lines of chunks,
// neighbouring words of one style merged, drawn through the current device,
// moved, and asked which link lies under a point.
using System.Collections.Generic;
using RichMarkup.Core;

namespace RichMarkup
{
    public class CompiledText : PoolableObject
    {
        readonly Reader reader = new Reader();
        ChunkBuilder builder;

        public int Width { get; set; }
        public int Height { get; set; }

        public ChunkBuilder Builder { get { return builder; } }

        public override void OnAcquire() { builder = ObjectPool<ChunkBuilder>.Take(); }

        public override void OnRelease()
        {
            if (builder != null)
                builder.Release();
            builder = null;
        }

        public void Compile(string text, int width)
        {
            reader.Reset(text);
            using (MarkupTokenList tokens = ObjectPool<MarkupTokenList>.Take())
            {
                tokens.Parse(reader);
                IEnumerator<MarkupToken> walk = tokens.Items.GetEnumerator();
                CompileTokens(walk, width, null, null, HtColor.Transparent, TextAlign.Left, VertAlign.Top);
            }
        }

        // depth: how many blocks enclose this document (0 for a whole text).
        public void CompileTokens(IEnumerator<MarkupToken> tokens, int width, string id, DeviceFont font, HtColor color, TextAlign align,
                                  VertAlign valign, int depth = 0)
        {
            builder.Clear(true);
            Width = width;
            builder.Build(tokens, width, id, font, color, align, valign, depth);
            MergeChunks();
            UpdateHeight();
        }

        static bool SameColor(HtColor a, HtColor b) { return a.R == b.R && a.G == b.G && a.B == b.B && a.A == b.A; }

        static bool SameStyle(TextChunk a, TextChunk b)
        {
            return a.Font == b.Font && a.Decoration == b.Decoration && SameColor(a.Color, b.Color) &&
                   (a.DecorationDiffers || !b.DecorationDiffers);
        }

        static bool Mergeable(LayoutChunk previous, LayoutChunk current)
        {
            EffectTextChunk pe = previous as EffectTextChunk;
            EffectTextChunk ce = current as EffectTextChunk;
            if (pe != null || ce != null)
                return pe != null && ce != null && SameStyle(pe, ce) && pe.EffectKind == ce.EffectKind &&
                       SameColor(pe.EffectColor, ce.EffectColor) && pe.EffectAmount == ce.EffectAmount;
            TextChunk pt = previous as TextChunk;
            TextChunk ct = current as TextChunk;
            return pt != null && ct != null && SameStyle(pt, ct);
        }

        // Words stand where the joined text would put them: a justified line spreads
        // its words apart, and joining them would draw them at single spacing.
        static bool Touching(LayoutChunk previous, LayoutChunk current)
        {
            int blank = ((TextChunk)current).WordFollows ? previous.Font.SpaceWidth() : 0;
            return current.X == previous.X + previous.Width + blank && current.Y == previous.Y;
        }

        public void MergeChunks()
        {
            foreach (LayoutLine line in builder.Lines)
            {
                List<LayoutChunk> chunks = line.Chunks;
                LayoutChunk previous = null;
                int j = 0;
                while (j < chunks.Count)
                {
                    LayoutChunk current = chunks[j];
                    if (previous == null || builder.GetLink(previous) != builder.GetLink(current) || !Mergeable(previous, current) ||
                        !Touching(previous, current))
                    {
                        previous = current;
                        j++;
                        continue;
                    }
                    TextChunk into = (TextChunk)previous;
                    TextChunk from = (TextChunk)current;
                    if (from.WordFollows)
                    {
                        into.Text = into.Text + MarkupLiterals.Blank + from.Text;
                        into.Width += into.Font.SpaceWidth() + from.Width;
                    }
                    else
                    {
                        into.Text = into.Text + from.Text;
                        into.Width += from.Width;
                    }
                    // The joined chunk ends where the last word did: its hit area and
                    // decorations run on only under the blank after that word.
                    into.Gap = from.Gap;
                    chunks.RemoveAt(j);
                    builder.RemoveLink(current);
                    current.Release();
                }
            }
        }

        public void UpdateHeight()
        {
            List<LayoutLine> lines = builder.Lines;
            Height = lines.Count == 0 ? 0 : lines[lines.Count - 1].Y + lines[lines.Count - 1].Height;
        }

        public void Draw(float deltaTime, object context)
        {
            if (builder == null)
                return;
            foreach (LayoutLine line in builder.Lines)
                foreach (LayoutChunk chunk in line.Chunks)
                    chunk.Draw(deltaTime, builder.GetLink(chunk), context);
        }

        public void Offset(int dx, int dy)
        {
            if (builder == null)
                return;
            foreach (LayoutLine line in builder.Lines)
                foreach (LayoutChunk chunk in line.Chunks)
                {
                    chunk.X += dx;
                    chunk.Y += dy;
                }
        }

        public string GetLinkAt(int x, int y)
        {
            if (builder == null)
                return null;
            foreach (LayoutChunk chunk in builder.LinkOrder)
                if (chunk.HitTest(x, y))
                    return builder.Links[chunk];
            return null;
        }
    }
}
