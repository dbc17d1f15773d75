// The bag in its least form: the item groups by name, and owned items built from
// the server's item objects.
using System;
using System.Collections;
using System.Collections.Generic;

public class BagManager
{
    const string CountsLine = "item counts of ";

    readonly Dictionary<string, BagItemGroup> groups = new Dictionary<string, BagItemGroup>();
    readonly List<BagItem> items = new List<BagItem>();

    public static BagManager Instance { get { return ManagerSingleton<BagManager>.Instance; } }

    public BagItemGroup GetGroup(string name)
    {
        BagItemGroup group;
        lock (groups)
            return name != null && groups.TryGetValue(name, out group) ? group : null;
    }

    public BagItemGroup AddGroup(string name)
    {
        var group = new BagItemGroup { name = name };
        lock (groups)
            groups[name] = group;
        return group;
    }

    public void Clear()
    {
        lock (groups)
            groups.Clear();
        lock (items)
            items.Clear();
    }

    // The owner's items of a reply's item list join the bag; entries that are no
    // item object are skipped.
    public void ParseItemList(ArrayList list, string ownerIdText)
    {
        if (list == null)
            return;
        foreach (object entry in list)
        {
            BagItem item = AddItemFromServer(entry, ownerIdText);
            if (item != null)
                lock (items)
                    items.Add(item);
        }
    }

    // A reply's item list under its usual key, as the own user's items.
    public void ParseOwnItems(ParamObject p)
    {
        if (p != null)
            ParseItemList(p.GetResult<ArrayList>(GameProtocolTable.ItemListKey), UserDataManager.Instance.SelfUserIdText);
    }

    // A table of counts by item key: each named group takes its new count.
    public void ApplyItemCounts(Hashtable counts, string ownerIdText)
    {
        if (counts == null)
            return;
        foreach (DictionaryEntry entry in counts)
        {
            string key = entry.Key as string;
            if (key == null)
                continue;
            BagItemGroup group = GetGroup(key) ?? AddGroup(key);
            group.count = CommonUtil.ParseInt(entry.Value == null ? null : entry.Value.ToString());
        }
        LogUtil.Log(CountsLine, ownerIdText, " ", counts.Count);
    }

    public void AddItemFromEntry(object entry) { ApplyItemEntry(entry as Hashtable, UserDataManager.Instance.SelfUserIdText); }

    public void UpdateItem(BagItemGroup group, object entry, string ownerIdText)
    {
        if (group == null)
            return;
        ApplyItemEntry(entry as Hashtable, ownerIdText);
    }

    // One changed item of a notice, as an item of the owner.
    public void ApplyItemEntry(Hashtable entry, string ownerIdText)
    {
        BagItem item = AddItemFromServer(entry, ownerIdText);
        if (item == null)
            return;
        lock (items)
        {
            items.RemoveAll(held => held.uniqueNumber == item.uniqueNumber && held.id == item.id);
            items.Add(item);
        }
    }

    public BagItem[] Items()
    {
        lock (items)
            return items.ToArray();
    }

    // A server item object as an owned item of the owner; anything else gives none.
    public BagItem AddItemFromServer(object serverObject, string ownerIdText)
    {
        var table = serverObject as Hashtable;
        if (table == null)
            return null;
        return new BagItem {
            id = CommonUtil.GetValue(table, GameProtocolTable.ItemIdKey, ""),
            uniqueNumber = CommonUtil.GetValue(table, GameProtocolTable.ItemNumberKey, 0UL),
            name = CommonUtil.GetValue(table, GameProtocolTable.ItemNameKey, ""),
            kind = CommonUtil.GetValue(table, GameProtocolTable.ItemKindKey, 0),
            expiry = CommonUtil.GetValue(table, GameProtocolTable.ItemExpiryKey, default(DateTime)),
            ownerIdText = ownerIdText,
        };
    }
}
