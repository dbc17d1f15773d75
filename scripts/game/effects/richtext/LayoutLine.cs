// One line of chunks: accepts chunks while they fit and places them; only a
// line closed by a block or image that did not fit may be justified.
using System.Collections.Generic;
using RichMarkup.Core;

namespace RichMarkup
{
    public class LayoutLine : PoolableObject
    {
        public List<LayoutChunk> Chunks = new List<LayoutChunk>();
        public bool IsWrapped;
        public int Y;
        public int Width;
        public int Used;
        public int Height;

        public override void OnAcquire()
        {
            Y = Width = Used = Height = 0;
            IsWrapped = false;
        }

        public override void OnRelease() { Clear(true); }

        public void Clear(bool release)
        {
            if (release)
                for (int i = 0; i < Chunks.Count; i++)
                    Chunks[i].Release();
            Chunks.Clear();
        }

        LayoutChunk Last { get { return Chunks.Count == 0 ? null : Chunks[Chunks.Count - 1]; } }

        public int AvailableWidth()
        {
            LayoutChunk last = Last;
            return last == null ? Width : Width - (last.X + last.Width + last.Font.SpaceWidth());
        }

        public bool AddChunk(LayoutChunk chunk, bool applyGap, bool fitCheck)
        {
            LayoutChunk last = Last;
            int space = last != null ? last.Font.SpaceWidth() : 0;
            int nextX = last != null ? last.X + last.Width + space : 0;
            if (fitCheck && nextX + chunk.Width > Width)
                return false;
            if (last != null && applyGap)
            {
                last.Gap = space;
                Used += space;
            }
            chunk.X = nextX;
            chunk.Y = Y;
            chunk.Gap = 0;
            Used += chunk.Width;
            if (chunk.Height > Height)
                Height = chunk.Height;
            Chunks.Add(chunk);
            return true;
        }

        public void AlignHorizontally(TextAlign align)
        {
            if (align == TextAlign.Justify && !(IsWrapped && Chunks.Count >= 2 && Width - Used > 0))
                align = TextAlign.Left;
            if (align == TextAlign.Justify)
            {
                float extra = (float)(Width - Used) / (Chunks.Count - 1);
                float fx = 0f;
                foreach (LayoutChunk chunk in Chunks)
                {
                    chunk.X = (int)fx;
                    fx += chunk.Width + chunk.Gap + extra;
                }
                return;
            }
            int x;
            switch (align)
            {
                case TextAlign.Left: x = 0; break;
                case TextAlign.Right: x = Width - Used; break;
                case TextAlign.Center: x = (Width - Used) / 2; break;
                default: return;
            }
            foreach (LayoutChunk chunk in Chunks)
            {
                chunk.X = x;
                x += chunk.Width + chunk.Gap;
            }
        }

        public void AlignVertically(VertAlign valign)
        {
            foreach (LayoutChunk chunk in Chunks)
            {
                switch (valign)
                {
                    case VertAlign.Top: chunk.Y = Y; break;
                    case VertAlign.Middle: chunk.Y = Y + Height / 2 - chunk.Height / 2; break;
                    case VertAlign.Bottom: chunk.Y = Y + Height - chunk.Height; break;
                }
            }
        }

        public override string ToString() { return string.Format(MarkupLiterals.LineFormat, Chunks.Count); }
    }
}
