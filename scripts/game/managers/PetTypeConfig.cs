// The pet types the game knows, in their least form: the type ids configured.
using System.Collections.Generic;

public static class PetTypeConfig
{
    static readonly HashSet<int> types = new HashSet<int>();

    public static void Put(int typeId) { types.Add(typeId); }
    public static bool Contains(int typeId) { return types.Contains(typeId); }
    public static void Clear() { types.Clear(); }
}
