// A pooled map keyed by exact text, emptied when it goes back.
using System.Collections.Generic;

namespace RichMarkup
{
    public class PooledTextMap<V> : PoolableObject
    {
        readonly Dictionary<string, V> map = new Dictionary<string, V>(System.StringComparer.Ordinal);

        public override void OnAcquire() {}
        public override void OnRelease() { map.Clear(); }

        public void Clear() { map.Clear(); }
        public int Count { get { return map.Count; } }
        public ICollection<string> Keys { get { return map.Keys; } }
        public ICollection<V> Values { get { return map.Values; } }

        public V Get(string key)
        {
            V value;
            return map.TryGetValue(key, out value) ? value : default(V);
        }

        public void Set(string key, V value) { map[key] = value; }
    }
}
