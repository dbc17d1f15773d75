// The configured scene items in their least form: by id, each found as a fresh
// copy with its default count.
using System.Collections.Generic;

public static class SceneItemTable
{
    static readonly Dictionary<int, SceneItem> items = new Dictionary<int, SceneItem>();

    public static void Put(SceneItem item)
    {
        lock (items)
            items[item.id] = item;
    }

    public static SceneItem Find(int id)
    {
        lock (items)
        {
            SceneItem item;
            return items.TryGetValue(id, out item) ? Copy(item) : null;
        }
    }

    public static List<SceneItem> All()
    {
        lock (items)
        {
            var all = new List<SceneItem>(items.Count);
            foreach (SceneItem item in items.Values)
                all.Add(Copy(item));
            return all;
        }
    }

    public static void Clear()
    {
        lock (items)
            items.Clear();
    }

    static SceneItem Copy(SceneItem item) { return new SceneItem { id = item.id, order = item.order, count = item.count }; }
}
