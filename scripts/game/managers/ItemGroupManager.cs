// The bag's item groups as the server describes them, kept by their ids.
using System.Collections;
using System.Collections.Generic;

public class ItemGroupManager
{
    readonly Dictionary<string, Hashtable> groups = new Dictionary<string, Hashtable>();

    public static ItemGroupManager Instance { get { return ManagerSingleton<ItemGroupManager>.Instance; } }

    public void AddGroups(ArrayList list)
    {
        if (list == null)
            return;
        foreach (object entry in list)
            AddOrUpdateGroup(entry as Hashtable);
    }

    public void AddOrUpdateGroup(Hashtable entry)
    {
        string id = entry == null ? null : CommonUtil.GetValue<string>(entry, GameProtocolTable.ItemGroupIdKey);
        if (id == null)
            return;
        lock (groups)
        {
            Hashtable held;
            if (!groups.TryGetValue(id, out held))
            {
                groups[id] = new Hashtable(entry);
                return;
            }
            foreach (DictionaryEntry value in entry)
                held[value.Key] = value.Value;
        }
    }

    public Hashtable GetGroup(string id)
    {
        lock (groups)
        {
            Hashtable group;
            return id != null && groups.TryGetValue(id, out group) ? group : null;
        }
    }

    public void Clear()
    {
        lock (groups)
            groups.Clear();
    }
}
