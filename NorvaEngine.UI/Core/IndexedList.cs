// A list with a position index: constant-time Add, Remove and Contains, each
// item held once; a removal moves the last item into the hole.
using System;
using System.Collections;
using System.Collections.Generic;

namespace NorvaEngine.UI
{
    public class IndexedList<T> : IList<T>
    {
        readonly List<T> m_Items = new List<T>();
        readonly Dictionary<T, int> m_Index = new Dictionary<T, int>();

        public void Add(T item)
        {
            if (m_Index.ContainsKey(item))
                return;
            m_Items.Add(item);
            m_Index.Add(item, m_Items.Count - 1);
        }

        public bool Remove(T item)
        {
            int position;
            if (!m_Index.TryGetValue(item, out position))
                return false;
            RemoveAt(position);
            return true;
        }

        public void RemoveAt(int index)
        {
            T item = m_Items[index];
            m_Index.Remove(item);
            int last = m_Items.Count - 1;
            if (index == last)
            {
                m_Items.RemoveAt(last);
                return;
            }
            T moved = m_Items[last];
            m_Items[index] = moved;
            m_Index[moved] = index;
            m_Items.RemoveAt(last);
        }

        public bool Contains(T item) { return m_Index.ContainsKey(item); }

        public int IndexOf(T item)
        {
            int position;
            return m_Index.TryGetValue(item, out position) ? position : -1;
        }

        public void Clear()
        {
            m_Items.Clear();
            m_Index.Clear();
        }

        public int Count { get { return m_Items.Count; } }
        public bool IsReadOnly { get { return false; } }

        public T this[int index]
        {
            get { return m_Items[index]; }
            set
            {
                T old = m_Items[index];
                m_Index.Remove(old);
                m_Items[index] = value;
                m_Index[value] = index;
            }
        }

        public void CopyTo(T[] array, int arrayIndex) { m_Items.CopyTo(array, arrayIndex); }

        public void RemoveAll(Predicate<T> match)
        {
            int i = 0;
            while (i < m_Items.Count)
            {
                if (match(m_Items[i]))
                    Remove(m_Items[i]);
                else
                    i++;
            }
        }

        public void Sort(Comparison<T> comparison)
        {
            m_Items.Sort(comparison);
            for (int i = 0; i < m_Items.Count; i++)
                m_Index[m_Items[i]] = i;
        }

        public void Insert(int index, T item)
        {
            throw new NotSupportedException("Random access insertion is not supported: the order follows the index");
        }

        public IEnumerator<T> GetEnumerator() { throw new NotImplementedException(); }
        IEnumerator IEnumerable.GetEnumerator() { throw new NotImplementedException(); }
    }
}
