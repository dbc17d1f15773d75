// The item configuration in its least form: configured items by id.
using System.Collections.Generic;

public class ItemConfigManager
{
    readonly Dictionary<string, StdItem> items = new Dictionary<string, StdItem>();

    public static ItemConfigManager Instance { get { return ManagerSingleton<ItemConfigManager>.Instance; } }

    public void Put(StdItem item)
    {
        lock (items)
            items[item.id] = item;
    }

    public StdItem GetItemConfig(string id)
    {
        lock (items)
        {
            StdItem item;
            return id != null && items.TryGetValue(id, out item) ? item : null;
        }
    }

    public void Clear()
    {
        lock (items)
            items.Clear();
    }
}
