// The configured actions in their least form: the entry number the next reward
// runs, and the entries run so far with the actor they ran on.
using System.Collections.Generic;

public static class ActionConfigTable
{
    const string ApplyLine = "action entry ";

    public static int EntryNumber;
    public static readonly List<int> Applied = new List<int>();
    static readonly HashSet<int> configured = new HashSet<int>();

    public static void Configure(int id)
    {
        lock (configured)
            configured.Add(id);
    }

    // The configured action of the id as its number, or null.
    public static object Find(int id)
    {
        lock (configured)
            return configured.Contains(id) ? (object)id : null;
    }

    public static void ApplyEntry(int entry, ActorController actor)
    {
        lock (Applied)
            Applied.Add(entry);
        LogUtil.Log(ApplyLine, entry, actor == null ? " without an actor" : " on the selected actor");
    }
}
