// A pooled list, emptied when it goes back; its text form is [a],[b],[c].
using System.Collections.Generic;

namespace RichMarkup
{
    public class PooledList<T> : PoolableObject
    {
        readonly List<T> items = new List<T>();

        public override void OnAcquire() {}
        public override void OnRelease() { items.Clear(); }

        public int Count { get { return items.Count; } }
        public void Add(T item) { items.Add(item); }
        public T GetAt(int index) { return items[index]; }
        public void SetAt(int index, T item) { items[index] = item; }
        public List<T> Items { get { return items; } }

        public IEnumerable<T> Enumerate()
        {
            for (int i = 0; i < items.Count; i++)
                yield return items[i];
        }

        public override string ToString()
        {
            using (TextBuffer buffer = ObjectPool<TextBuffer>.Take())
            {
                for (int i = 0; i < items.Count; i++)
                {
                    buffer.AppendChar('[');
                    buffer.AppendText(items[i] == null ? MarkupLiterals.PooledListNullText : items[i].ToString());
                    buffer.AppendChar(']');
                    if (i + 1 < items.Count)
                        buffer.AppendChar(',');
                }
                return buffer.ToString();
            }
        }
    }
}
