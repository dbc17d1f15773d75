// Reusable component lists, keeping the module's per-frame component queries free of allocation.
using System.Collections.Generic;

namespace NorvaEngine.UI
{
    public static class PooledComponentLists
    {
        static readonly ObjectRecycler<List<Component>> s_Pool = new ObjectRecycler<List<Component>>(null, l => l.Clear());

        public static List<Component> Take() { return s_Pool.Take(); }
        public static void Return(List<Component> list) { s_Pool.Return(list); }
    }
}
