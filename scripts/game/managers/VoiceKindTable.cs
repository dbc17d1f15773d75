// The configured voice-message kinds in their least form: records kept by id.
using System.Collections.Generic;

public static class VoiceKindTable
{
    static readonly Dictionary<int, object> kinds = new Dictionary<int, object>();

    public static void Put(int id, object kind)
    {
        lock (kinds)
            kinds[id] = kind;
    }

    public static object Find(int id)
    {
        lock (kinds)
        {
            object kind;
            return kinds.TryGetValue(id, out kind) ? kind : null;
        }
    }
}
