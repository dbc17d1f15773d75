// A pooled hash map, emptied when it goes back.
using System.Collections.Generic;

namespace RichMarkup
{
    public class PooledMap<K, V> : PoolableObject
    {
        readonly Dictionary<K, V> map = new Dictionary<K, V>();

        public override void OnAcquire() {}
        public override void OnRelease() { map.Clear(); }

        public void Clear() { map.Clear(); }
        public int Count { get { return map.Count; } }
        public ICollection<K> Keys { get { return map.Keys; } }
        public ICollection<V> Values { get { return map.Values; } }

        public V Get(K key)
        {
            V value;
            return map.TryGetValue(key, out value) ? value : default(V);
        }

        public void Set(K key, V value) { map[key] = value; }
    }
}
