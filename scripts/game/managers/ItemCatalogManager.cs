// The item catalogue in its least form: its entries by id, loaded from the
// replies' catalogue lists.
using System.Collections;
using System.Collections.Generic;

public class ItemCatalogManager
{
    readonly Dictionary<string, Hashtable> entries = new Dictionary<string, Hashtable>();

    public int Loads;

    public static ItemCatalogManager Instance { get { return ManagerSingleton<ItemCatalogManager>.Instance; } }

    public void LoadCatalog(ParamObject p) { LoadList(p.GetResult<ArrayList>(GameProtocolTable.CatalogListKey)); }

    public void ReloadCatalog(ParamObject p)
    {
        lock (entries)
            entries.Clear();
        LoadCatalog(p);
    }

    // The catalogue, and the reply's items into the bag to be shown.
    public void LoadCatalogWithItems(ParamObject p)
    {
        LoadCatalog(p);
        BagManager.Instance.ParseOwnItems(p);
    }

    // Entries of a table keyed by entry id.
    public void LoadEntries(Hashtable table)
    {
        if (table == null)
            return;
        var list = new ArrayList();
        foreach (DictionaryEntry entry in table)
            list.Add(entry.Value);
        LoadList(list);
    }

    public Hashtable GetEntry(string id)
    {
        lock (entries)
        {
            Hashtable entry;
            return id != null && entries.TryGetValue(id, out entry) ? entry : null;
        }
    }

    public void Clear()
    {
        lock (entries)
            entries.Clear();
        Loads = 0;
    }

    void LoadList(ArrayList list)
    {
        if (list == null)
            return;
        lock (entries)
        {
            foreach (object item in list)
            {
                var entry = item as Hashtable;
                string id = entry == null ? null : CommonUtil.GetValue<string>(entry, GameProtocolTable.CatalogEntryIdKey);
                if (id != null)
                    entries[id] = entry;
            }
            Loads++;
        }
    }
}
