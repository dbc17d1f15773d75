// The kit's growable array: its storage and count are public so that a draw
// batch can hand the array itself to a mesh and a list can be emptied without
// giving up its capacity.
using System.Collections.Generic;

public class GrowList<T>
{
    public T[] items;
    public int count;

    public T this[int index]
    {
        get { return items[index]; }
        set { items[index] = value; }
    }

    public IEnumerable<T> Enumerate()
    {
        if (items == null)
            yield break;
        for (int i = 0; i < count; ++i)
            yield return items[i];
    }

    void Grow()
    {
        int capacity = items != null ? System.Math.Max(items.Length << 1, 32) : 32;
        T[] grown = new T[capacity];
        if (items != null && count > 0)
            items.CopyTo(grown, 0);
        items = grown;
    }

    void ShrinkToCount()
    {
        if (count > 0)
        {
            if (count < items.Length)
            {
                T[] exact = new T[count];
                System.Array.Copy(items, exact, count);
                items = exact;
            }
        }
        else
            items = null;
    }

    // Room for more entries, grown by the same doubling as one append at a time.
    public void EnsureSpace(int more)
    {
        while (items == null || count + more > items.Length)
            Grow();
    }

    public void Append(T value)
    {
        if (items == null || count == items.Length)
            Grow();
        items[count++] = value;
    }

    public void InsertAt(int index, T value)
    {
        if (items == null || count == items.Length)
            Grow();
        if (index > -1 && index < count)
        {
            for (int i = count; i > index; --i)
                items[i] = items[i - 1];
            items[index] = value;
            ++count;
        }
        else
            Append(value);
    }

    public bool Has(T value) { return FindIndex(value) != -1; }

    public int FindIndex(T value)
    {
        if (items == null)
            return -1;
        for (int i = 0; i < count; ++i)
        {
            T item = items[i];
            if (item != null && item.Equals(value))
                return i;
        }
        return -1;
    }

    public bool RemoveValue(T value)
    {
        if (items == null)
            return false;
        EqualityComparer<T> comparer = EqualityComparer<T>.Default;
        for (int i = 0; i < count; ++i)
        {
            if (comparer.Equals(items[i], value))
            {
                RemoveAtIndex(i);
                return true;
            }
        }
        return false;
    }

    public void RemoveAtIndex(int index)
    {
        if (items == null || index < 0 || index >= count)
            return;
        --count;
        items[index] = default(T);
        for (int i = index; i < count; ++i)
            items[i] = items[i + 1];
        items[count] = default(T);
    }

    public T PopLast()
    {
        if (items == null || count == 0)
            return default(T);
        T last = items[--count];
        items[count] = default(T);
        return last;
    }

    public T[] ToExactArray()
    {
        ShrinkToCount();
        return items;
    }

    // Stable: only strictly greater neighbours swap; a pass starts where the
    // previous one found its first disorder.
    public void BubbleSort(System.Comparison<T> compare)
    {
        int n = count;
        int start = 0;
        bool changed = true;
        while (changed)
        {
            changed = false;
            for (int i = start; i < n - 1; ++i)
            {
                if (compare(items[i], items[i + 1]) > 0)
                {
                    T swap = items[i];
                    items[i] = items[i + 1];
                    items[i + 1] = swap;
                    changed = true;
                }
                else if (!changed)
                    start = i == 0 ? 0 : i - 1;
            }
        }
    }

    public void Empty() { count = 0; }

    public void ReleaseStorage()
    {
        count = 0;
        items = null;
    }
}
