// A whole markup text cut into tags and words; blanks between words make no
// tokens (the layout puts word spacing back).
using System.Collections.Generic;
using RichMarkup.Core;

namespace RichMarkup
{
    public class MarkupTokenList : PoolableObject
    {
        public List<MarkupToken> Items = new List<MarkupToken>();

        public override void OnAcquire() {}
        public override void OnRelease() { Clear(true); }

        public void Clear(bool release)
        {
            if (release)
                for (int i = 0; i < Items.Count; i++)
                    Items[i].Release();
            Items.Clear();
        }

        public void Parse(Reader reader)
        {
            Clear(true);
            while (!reader.IsAtEnd)
            {
                reader.SkipBlanks();
                if (reader.IsAt('<', false))
                {
                    MarkupTag tag = ObjectPool<MarkupTag>.Take();
                    if (tag.Parse(reader))
                        Items.Add(tag);
                    else
                        tag.Release();
                }
                else
                {
                    MarkupText text = ObjectPool<MarkupText>.Take();
                    if (text.Parse(reader))
                        Items.Add(text);
                    else
                    {
                        text.Release();
                        break;
                    }
                }
            }
        }

        public IEnumerator<MarkupToken> GetEnumerator() { return Items.GetEnumerator(); }
    }
}
