// Writes a generic list as its count, its elements as an array and a zero, and
// reads it back element by element.
using System;
using System.Collections;
using System.Reflection;
using System.Runtime.Serialization;

namespace NorvaEngine.Serialization
{
    public class ListSurrogate : ISerializationSurrogate
    {
        public static readonly ISerializationSurrogate Shared = new ListSurrogate();

        internal const string kCountName = "_size";
        internal const string kItemsName = "_items";
        internal const string kVersionName = "_version";

        public void GetObjectData(object obj, SerializationInfo info, StreamingContext context)
        {
            IList list = (IList)obj;
            info.AddValue(kCountName, list.Count);
            info.AddValue(kItemsName, ArrayFromList(list));
            info.AddValue(kVersionName, 0);
        }

        public object SetObjectData(object obj, SerializationInfo info, StreamingContext context, ISurrogateSelector selector)
        {
            IList list = (IList)obj;
            Construct(list);
            int count = info.GetInt32(kCountName);
            if (count == 0)
                return list;
            IEnumerable items = (IEnumerable)info.GetValue(kItemsName, typeof(IEnumerable));
            IEnumerator enumerator = items.GetEnumerator();
            for (int i = 0; i < count; ++i)
            {
                if (!enumerator.MoveNext())
                    throw new InvalidOperationException();
                list.Add(enumerator.Current);
            }
            return list;
        }

        // A formatter hands over a list whose constructor never ran: without its
        // storage, adding to it (now or later) would fail.
        static void Construct(IList list)
        {
            Type type = list.GetType();
            FieldInfo storage = type.GetField("_items", BindingFlags.Instance | BindingFlags.NonPublic);
            if (storage == null || storage.GetValue(list) != null)
                return;
            ConstructorInfo constructor = type.GetConstructor(Type.EmptyTypes);
            if (constructor != null)
                constructor.Invoke(list, null);
        }

        public static Array ArrayFromList(IList list)
        {
            Array array = Array.CreateInstance(list.GetType().GetGenericArguments()[0], list.Count);
            list.CopyTo(array, 0);
            return array;
        }
    }
}
