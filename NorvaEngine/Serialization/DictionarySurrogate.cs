// Reads a generic dictionary from what the class library's Dictionary writes:
// its comparer and, when it has entries, its key/value pairs.
using System.Collections.Generic;
using System.Runtime.Serialization;

namespace NorvaEngine.Serialization
{
    public class DictionarySurrogate<TKey, TValue> : ISerializationSurrogate
    {
        const string kComparerName = "Comparer";
        const string kPairsName = "KeyValuePairs";

        public void GetObjectData(object obj, SerializationInfo info, StreamingContext context)
        {
            ((Dictionary<TKey, TValue>)obj).GetObjectData(info, context);
        }

        public object SetObjectData(object obj, SerializationInfo info, StreamingContext context, ISurrogateSelector selector)
        {
            IEqualityComparer<TKey> comparer =
                (IEqualityComparer<TKey>)info.GetValue(kComparerName, typeof(IEqualityComparer<TKey>));
            Dictionary<TKey, TValue> dictionary = new Dictionary<TKey, TValue>(comparer);
            if (info.MemberCount <= 3)
                return dictionary;
            KeyValuePair<TKey, TValue>[] pairs =
                (KeyValuePair<TKey, TValue>[])info.GetValue(kPairsName, typeof(KeyValuePair<TKey, TValue>[]));
            if (pairs == null)
                return dictionary;
            foreach (KeyValuePair<TKey, TValue> pair in pairs)
                dictionary.Add(pair.Key, pair.Value);
            return dictionary;
        }
    }
}
