// Reusable canvas lists for the graphics' canvas lookups.
using System.Collections.Generic;

namespace NorvaEngine.UI
{
    public static class PooledCanvasLists
    {
        static readonly ObjectRecycler<List<Canvas>> s_Pool = new ObjectRecycler<List<Canvas>>(null, l => l.Clear());

        public static List<Canvas> Take() { return s_Pool.Take(); }
        public static void Return(List<Canvas> list) { s_Pool.Return(list); }
    }
}
