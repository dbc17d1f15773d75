// The configured actions in their least form: the entry number the next reward
// runs, and the entries run so far with the actor they ran on.
using System.Collections.Generic;

public static class ActionConfigTable
{
    const string ApplyLine = "action entry ";

    public static int EntryNumber;
    public static readonly List<int> Applied = new List<int>();

    public static void ApplyEntry(int entry, ActorController actor)
    {
        lock (Applied)
            Applied.Add(entry);
        LogUtil.Log(ApplyLine, entry, actor == null ? " without an actor" : " on the selected actor");
    }
}
