// The bag: every item the own user owns, indexed by category and kind, by bag
// page, by category and by key; a cache of at most ten other users' bags, oldest
// evicted first; the items each pet wears; and each page's capacity. Items are
// built from the server's item objects and stand only for configured item ids.
// A repeated arrival of an item (same id and instance number) updates the stored
// object in place, so every index holds one object with the newer fields.
using System;
using System.Collections;
using System.Collections.Generic;

public class OtherUserBag
{
    public readonly List<BagItem> Items = new List<BagItem>();
    public readonly Dictionary<int, List<BagItem>> ByCategory = new Dictionary<int, List<BagItem>>();
    public readonly Dictionary<string, BagItem> ByKey = new Dictionary<string, BagItem>();
    public DateTime CreatedAt;
    // Breaks ties of equal creation times by arrival.
    public long Order;
}

public class PetItemGroup
{
    public readonly List<BagItem> Items = new List<BagItem>();
    public int PetId;

    public void Add(BagItem item)
    {
        if (!Items.Contains(item))
            Items.Add(item);
    }

    public void Remove(BagItem item) { Items.Remove(item); }
    public List<BagItem> GetItems() { return Items; }
}

public class BagManager
{
    public const char KeySeparator = '_';
    public const int DefaultCapacity = 15;
    public const int OtherBagLimit = 10;
    public const string NotOwnItemMessage = "only an own item merges into the bag";
    const string CountsLine = "item counts of ";
    const string QueryLine = "bag query ";
    const string RemoveLine = "bag: removing ";
    const string RemoveDoneLine = "bag: removed";
    const string ParseLine = "bag: items of ";
    const string ParseNullLine = "bag: no item list";
    const string ParseKeysLine = "bag: item keys ";
    const string ParseCountLine = "bag: items read ";
    const string MissingLine = "bag: not indexed ";
    const string ConsumedLine = "bag: used up ";
    const double TicksPerDay = 864000000000.0;

    static BagManager instance;
    long bagOrder;

    public readonly Dictionary<int, int> WornKinds = new Dictionary<int, int>();
    public readonly Dictionary<int, Dictionary<int, int>> Capacities = new Dictionary<int, Dictionary<int, int>>();
    public readonly Dictionary<string, OtherUserBag> OtherBags = new Dictionary<string, OtherUserBag>();
    public readonly List<BagItem> OwnItems = new List<BagItem>();
    public readonly Dictionary<int, Dictionary<int, List<BagItem>>> OwnByCategory = new Dictionary<int, Dictionary<int, List<BagItem>>>();
    public readonly Dictionary<int, Dictionary<int, List<BagItem>>> OwnByPage = new Dictionary<int, Dictionary<int, List<BagItem>>>();
    public readonly Dictionary<int, List<BagItem>> OwnByCategoryOnly = new Dictionary<int, List<BagItem>>();
    public readonly Dictionary<string, BagItem> OwnByKey = new Dictionary<string, BagItem>();
    public readonly Dictionary<string, Dictionary<int, PetItemGroup>> PetGroups = new Dictionary<string, Dictionary<int, PetItemGroup>>();
    public int CapacityGainTotal;
    public event Action ItemsRemoved;

    readonly Dictionary<string, BagItemGroup> groups = new Dictionary<string, BagItemGroup>();

    public static BagManager Instance
    {
        get
        {
            if (instance == null)
                instance = new BagManager();
            return instance;
        }
    }

    public static void Release() { instance = null; }

    static string SelfIdText { get { return UserDataManager.Instance.SelfUserIdText; } }
    static bool IsOwner(string owner) { return string.CompareOrdinal(owner, SelfIdText) == 0; }

    // The named groups of like items the scene counts.
    public BagItemGroup GetGroup(string name)
    {
        BagItemGroup group;
        return name != null && groups.TryGetValue(name, out group) ? group : null;
    }

    public BagItemGroup AddGroup(string name)
    {
        var group = new BagItemGroup { name = name };
        groups[name] = group;
        return group;
    }

    public void ApplyItemCounts(Hashtable counts, string ownerIdText)
    {
        if (counts == null)
            return;
        foreach (DictionaryEntry entry in counts)
        {
            string name = entry.Key as string;
            if (name == null)
                continue;
            BagItemGroup group = GetGroup(name) ?? AddGroup(name);
            group.count = CommonUtil.ParseInt(entry.Value == null ? null : entry.Value.ToString());
        }
        LogUtil.Log(CountsLine, ownerIdText, " ", counts.Count);
    }

    public void Clear()
    {
        groups.Clear();
        WornKinds.Clear();
        Capacities.Clear();
        OtherBags.Clear();
        OwnItems.Clear();
        OwnByCategory.Clear();
        OwnByPage.Clear();
        OwnByCategoryOnly.Clear();
        OwnByKey.Clear();
        PetGroups.Clear();
        CapacityGainTotal = 0;
    }

    // Every held item: the own first, then the cached bags of other users.
    public BagItem[] Items()
    {
        var all = new List<BagItem>(OwnItems);
        var bags = new List<OtherUserBag>(OtherBags.Values);
        bags.Sort((a, b) => a.Order.CompareTo(b.Order));
        foreach (OtherUserBag bag in bags)
            all.AddRange(bag.Items);
        return all.ToArray();
    }

    // --- Building items from the server's objects.

    public BagItem AddItemFromServer(object serverObject, string ownerIdText)
    {
        var table = serverObject as Hashtable;
        if (table == null)
            return null;
        return FillItemFromServer(new BagItem(), table, ownerIdText);
    }

    // The typed reads of an item object, one probe per key: a missing key gives
    // the empty text or 0, as the keyed reads of replies do.
    static string TextOf(Hashtable o, string key)
    {
        object value = o[key];
        return value == null ? "" : value as string ?? value.ToString();
    }

    static int IntOf(Hashtable o, string key)
    {
        object value = o[key];
        return value == null ? 0 : CommonUtil.ParseInt(value as string ?? value.ToString());
    }

    static DateTime DateOf(Hashtable o, string key) { return CommonUtil.ParseDateTime(o[key] as string); }

    static BagItem FillItemFromServer(BagItem item, Hashtable o, string defaultOwner)
    {
        return FillItemFromServer(item, o, defaultOwner, SelfIdText);
    }

    static BagItem FillItemFromServer(BagItem item, Hashtable o, string defaultOwner, string selfIdText)
    {
        item.id = TextOf(o, GameProtocolTable.ItemIdKey);
        StdItem config = ItemConfigManager.Instance.GetItemConfig(item.id);
        if (config == null)
            return null;
        item.config = config;
        item.category = config.category;
        item.kind = config.kind;
        item.name = config.name;
        item.durationDays = (uint)config.timeLimit;
        string owner = TextOf(o, GameProtocolTable.ItemOwnerKey);
        item.ownerIdText = owner.Length == 0 ? defaultOwner : owner;
        item.isOwn = string.CompareOrdinal(item.ownerIdText, selfIdText) == 0;
        item.SetPetId(IntOf(o, GameProtocolTable.ItemPetKey));
        object uid = o[GameProtocolTable.ItemNumberKey];
        item.uniqueNumber = uid == null ? 0UL : CommonUtil.ParseULong(uid as string ?? uid.ToString());
        item.expiry = DateOf(o, GameProtocolTable.ItemExpiryKey);
        item.stackState = IntOf(o, GameProtocolTable.ItemStackStateKey);
        item.SetCount(IntOf(o, GameProtocolTable.ItemCountKey));
        item.useCount = IntOf(o, GameProtocolTable.ItemUseCountKey);
        item.extraDate1 = DateOf(o, GameProtocolTable.ItemDate1Key);
        item.extraDate2 = DateOf(o, GameProtocolTable.ItemDate2Key);
        item.SetPlacedScene(IntOf(o, GameProtocolTable.ItemPlacedKey));
        if (item.isOwn && item.placementState == 4)
            item.SetPlacedScene(0);
        item.extraValue1 = IntOf(o, GameProtocolTable.ItemValue1Key);
        item.extraDate3 = DateOf(o, GameProtocolTable.ItemDate3Key);
        item.infoText = TextOf(o, GameProtocolTable.ItemInfoKey);
        item.decodedText = CommonUtil.DecodeBase64(TextOf(o, GameProtocolTable.ItemBase64Key));
        item.urlText = CommonUtil.UrlDecode(TextOf(o, GameProtocolTable.ItemUrlKey));
        item.extraValue2 = IntOf(o, GameProtocolTable.ItemValue2Key);
        item.extraDate4 = DateOf(o, GameProtocolTable.ItemDate4Key);
        item.key = BagItem.KeyOf(item.id, item.uniqueNumber);
        float days = (float)((item.expiry - RecordBase.ServerTime).Ticks / TicksPerDay);
        switch (config.category)
        {
            case 1:
                item.SetFillRatio(days / item.durationDays);
                break;
            case 2:
                item.SetFillRatio((float)item.count / config.stackSize);
                break;
            case 4:
                float timeRatio = days / item.durationDays;
                float useRatio = (float)(config.useLimit - item.useCount) / config.useLimit;
                if (config.useLimit == 0 || timeRatio < useRatio)
                    item.SetFillRatio(timeRatio);
                else
                    item.SetFillRatio(useRatio);
                break;
        }
        return item;
    }

    // --- Adding and removing.

    static List<BagItem> ListIn<K>(Dictionary<K, List<BagItem>> map, K key)
    {
        List<BagItem> list;
        if (!map.TryGetValue(key, out list))
        {
            list = new List<BagItem>();
            map[key] = list;
        }
        return list;
    }

    static Dictionary<int, List<BagItem>> MapIn(Dictionary<int, Dictionary<int, List<BagItem>>> map, int key)
    {
        Dictionary<int, List<BagItem>> inner;
        if (!map.TryGetValue(key, out inner))
        {
            inner = new Dictionary<int, List<BagItem>>();
            map[key] = inner;
        }
        return inner;
    }

    // The stored object of a repeated arrival takes the newer fields; it is the
    // object returned.
    public BagItem AddItem(BagItem item)
    {
        if (item == null)
            return null;
        BagItem stored;
        bool fresh;
        if (item.isOwn || IsOwner(item.ownerIdText))
            stored = AddOwnItem(item, out fresh);
        else
            stored = AddOtherItem(item, out fresh);
        // Only a repeated arrival can already be in its pet's group.
        GroupUnderPet(stored, fresh);
        return stored;
    }

    // The key is the item id and its instance number, so the key table finds
    // a repeated arrival at once.
    BagItem AddOwnItem(BagItem item, out bool fresh)
    {
        BagItem held;
        fresh = !OwnByKey.TryGetValue(item.key, out held);
        if (!fresh)
        {
            if (held != item)
                held.CopyFrom(item);
            OwnByKey[held.key] = held;
            return held;
        }
        OwnItems.Add(item);
        ListIn(MapIn(OwnByCategory, item.Category), item.Kind).Add(item);
        ListIn(OwnByCategoryOnly, item.Category).Add(item);
        OwnByKey[item.key] = item;
        foreach (IntPair page in Pages(item))
            ListIn(MapIn(OwnByPage, page.First), page.Second).Add(item);
        return item;
    }

    BagItem AddOtherItem(BagItem item, out bool fresh)
    {
        OtherUserBag bag;
        if (!OtherBags.TryGetValue(item.ownerIdText, out bag))
            bag = NewOtherBag(item.ownerIdText);
        BagItem held;
        fresh = !bag.ByKey.TryGetValue(item.key, out held);
        if (!fresh)
        {
            if (held != item)
                held.CopyFrom(item);
            bag.ByKey[held.key] = held;
            return held;
        }
        bag.Items.Add(item);
        ListIn(bag.ByCategory, item.Category).Add(item);
        bag.ByKey[item.key] = item;
        return item;
    }

    OtherUserBag NewOtherBag(string owner)
    {
        if (OtherBags.Count >= OtherBagLimit)
        {
            string earliest = null;
            OtherUserBag earliestBag = null;
            foreach (KeyValuePair<string, OtherUserBag> entry in OtherBags)
                if (earliestBag == null || entry.Value.CreatedAt < earliestBag.CreatedAt
                    || (entry.Value.CreatedAt == earliestBag.CreatedAt && entry.Value.Order < earliestBag.Order))
                {
                    earliest = entry.Key;
                    earliestBag = entry.Value;
                }
            OtherBags.Remove(earliest);
        }
        var bag = new OtherUserBag { CreatedAt = CommonUtil.LocalClock(), Order = bagOrder++ };
        OtherBags[owner] = bag;
        return bag;
    }

    static readonly List<IntPair> NoPages = new List<IntPair>();

    static List<IntPair> Pages(BagItem item)
    {
        if (item.config != null && item.config.kindRefs != null)
            return item.config.kindRefs;
        return NoPages;
    }

    void GroupUnderPet(BagItem item, bool fresh)
    {
        if (item.Category != 1 || !item.UpdateUsable())
            return;
        Dictionary<int, PetItemGroup> pets;
        if (!PetGroups.TryGetValue(item.ownerIdText, out pets))
        {
            pets = new Dictionary<int, PetItemGroup>();
            PetGroups[item.ownerIdText] = pets;
        }
        PetItemGroup group;
        if (!pets.TryGetValue(item.petId, out group))
        {
            group = new PetItemGroup { PetId = item.petId };
            pets[item.petId] = group;
        }
        if (item.IsExpired())
            return;
        if (fresh)
            group.Items.Add(item);
        else
            group.Add(item);
    }

    public void AddItems(IList list)
    {
        if (list == null)
            return;
        foreach (object element in list)
            AddItem(element as BagItem);
    }

    // The stored item of the same key goes, whichever object names it.
    public void RemoveItem(BagItem item)
    {
        if (item == null)
            return;
        LogUtil.Log(RemoveLine, item.id);
        OtherUserBag bag;
        if (OtherBags.TryGetValue(item.ownerIdText, out bag))
        {
            bag.Items.Remove(item);
            List<BagItem> byCategory;
            if (bag.ByCategory.TryGetValue(item.Category, out byCategory))
                byCategory.Remove(item);
            bag.ByKey.Remove(item.key);
        }
        BagItem stored = OwnItems.Find(held => held.key == item.key);
        if (stored != null)
            item = stored;
        if (!IsOwner(item.ownerIdText))
            return;
        if (!OwnItems.Remove(item))
            LogUtil.LogWarning(MissingLine, "list ", item.key);
        Dictionary<int, List<BagItem>> kinds;
        List<BagItem> kindList;
        if (!OwnByCategory.TryGetValue(item.Category, out kinds) || !kinds.TryGetValue(item.Kind, out kindList) || !kindList.Remove(item))
            LogUtil.LogWarning(MissingLine, "kind ", item.Category.ToString("x"), " ", item.Kind.ToString("x"), " ", item.key);
        if (!OwnByKey.Remove(item.key))
            LogUtil.LogWarning(MissingLine, "key ", item.key);
        foreach (IntPair page in Pages(item))
        {
            Dictionary<int, List<BagItem>> tab;
            List<BagItem> pageList;
            if (!OwnByPage.TryGetValue(page.First, out tab) || !tab.TryGetValue(page.Second, out pageList) || !pageList.Remove(item))
                LogUtil.LogWarning(MissingLine, "page ", page.First, " ", page.Second, " ", item.key);
        }
        if (item.Category == 1 && item.UpdateUsable())
        {
            Dictionary<int, PetItemGroup> pets;
            PetItemGroup group;
            if (PetGroups.TryGetValue(item.ownerIdText, out pets) && pets.TryGetValue(item.petId, out group))
                group.Remove(item);
        }
        List<BagItem> categoryList;
        if (OwnByCategoryOnly.TryGetValue(item.Category, out categoryList))
            categoryList.Remove(item);
        LogUtil.Log(RemoveDoneLine);
        if (ItemsRemoved != null)
            ItemsRemoved();
    }

    public void ConsumeItem(BagItem item, int amount)
    {
        if (item == null)
            return;
        item.SetCount(item.count - amount);
        if (item.count > 0)
            return;
        LogUtil.LogError(ConsumedLine, item.count, " ", item.key);
        RemoveItem(item);
    }

    public void ConsumeOne(BagItem item) { ConsumeItem(item, 1); }

    // --- Lists from the server.

    static IEnumerable ValuesOf(object list)
    {
        var table = list as IDictionary;
        if (table != null)
            return table.Values;
        return list as IList;
    }

    // The items of one owner; another user's cached bag is rebuilt from the list.
    // Items without configuration and another user's expired items are passed over.
    public void ParseItemList(object list, string ownerIdText, bool isNew = false)
    {
        LogUtil.Log(ParseLine, ownerIdText);
        IEnumerable values = ValuesOf(list);
        if (values == null)
        {
            LogUtil.Log(ParseNullLine);
            return;
        }
        bool own = IsOwner(ownerIdText);
        if (!own && ownerIdText != null)
        {
            Dictionary<int, PetItemGroup> pets;
            if (PetGroups.TryGetValue(ownerIdText, out pets))
                pets.Clear();
            OtherBags.Remove(ownerIdText);
        }
        var keyed = list as IDictionary;
        if (keyed != null)
            LogUtil.Log(ParseKeysLine, CommonUtil.Concat(new ArrayList(keyed.Keys).ToArray()));
        bool atHome = UserDataManager.Instance.IsAtHome();
        int read = 0;
        string selfIdText = SelfIdText;
        foreach (object value in values)
        {
            var table = value as Hashtable;
            BagItem item = table == null ? null : FillItemFromServer(new BagItem(), table, ownerIdText, selfIdText);
            if (item == null)
                continue;
            read++;
            if (item.IsExpired() && !item.isOwn)
                continue;
            if (item.IsExpired() && item.Category == 4 && item.Kind == 34)
                item.SetPlacedScene(0);
            AddItem(item);
            if (atHome && item.Category == 1 && item.config.category1Values[1] == 2 && item.Kind != 8 && item.Kind != 9 && item.Kind != 10)
                WornKinds[item.Kind] = item.Kind;
        }
        LogUtil.Log(ParseCountLine, read);
    }

    public void ParseOwnItems(ParamObject p)
    {
        if (p != null)
            ParseItemList(p.GetResult<object>(GameProtocolTable.ItemListKey), SelfIdText);
    }

    public BagItem ParseOneItem(object serverObject) { return AddItem(AddItemFromServer(serverObject, "")); }

    // One changed item of a notice, as an item of the owner.
    public void ApplyItemEntry(Hashtable entry, string ownerIdText) { AddItem(AddItemFromServer(entry, ownerIdText)); }

    public void AddItemFromEntry(object entry) { ApplyItemEntry(entry as Hashtable, SelfIdText); }

    public void UpdateItem(BagItemGroup group, object entry, string ownerIdText)
    {
        if (group != null)
            ApplyItemEntry(entry as Hashtable, ownerIdText);
    }

    public BagItem RefreshItemFromServer(object serverObject, string ownerIdText)
    {
        var table = serverObject as Hashtable;
        if (table == null)
            return null;
        string key = BagItem.KeyOf(CommonUtil.GetValue(table, GameProtocolTable.ItemIdKey, ""),
            CommonUtil.GetValue(table, GameProtocolTable.ItemNumberKey, 0UL));
        BagItem stored = GetOwnerItemByKey(ownerIdText, key);
        return stored == null ? null : FillItemFromServer(stored, table, ownerIdText);
    }

    public BagItem MergeItem(BagItem source, string ownerIdText)
    {
        if (!IsOwner(ownerIdText))
            throw new InvalidOperationException(NotOwnItemMessage);
        BagItem stored;
        if (!OwnByKey.TryGetValue(source.key, out stored))
            return null;
        stored.CopyFrom(source);
        return stored;
    }

    // "tab_subtab" -> slots; each page's gain over the default counts as progress.
    public void LoadCapacities(Hashtable capacities)
    {
        if (capacities == null)
            return;
        foreach (DictionaryEntry entry in capacities)
        {
            string[] parts = entry.Key.ToString().Split(KeySeparator);
            int tab = CommonUtil.ParseInt(parts[0]);
            int subTab = parts.Length > 1 ? CommonUtil.ParseInt(parts[1]) : 0;
            int slots = CommonUtil.ParseInt(entry.Value == null ? null : entry.Value.ToString());
            Dictionary<int, int> tabs;
            if (!Capacities.TryGetValue(tab, out tabs))
            {
                tabs = new Dictionary<int, int>();
                Capacities[tab] = tabs;
            }
            tabs[subTab] = slots;
            CapacityGainTotal += slots - DefaultCapacity;
        }
        ProgressTracker.Instance.AddProgress(37, CapacityGainTotal, false);
        CapacityGainTotal = 0;
    }

    // --- Queries.

    public List<BagItem> GetItems(string owner, int category, int kind)
    {
        LogUtil.Log(QueryLine, category, " ", kind);
        if (IsOwner(owner))
        {
            Dictionary<int, List<BagItem>> kinds;
            List<BagItem> list;
            return OwnByCategory.TryGetValue(category, out kinds) && kinds.TryGetValue(kind, out list) ? list : null;
        }
        OtherUserBag bag;
        if (owner == null || !OtherBags.TryGetValue(owner, out bag))
            return null;
        var found = new List<BagItem>();
        List<BagItem> inCategory;
        if (bag.ByCategory.TryGetValue(category, out inCategory))
            foreach (BagItem item in inCategory)
                if (item.Category == category && item.Kind == kind)
                    found.Add(item);
        return found;
    }

    public List<BagItem> GetItemsByPage(string owner, int tab, int subTab)
    {
        LogUtil.Log(QueryLine, tab, " ", subTab);
        if (IsOwner(owner))
        {
            Dictionary<int, List<BagItem>> tabs;
            List<BagItem> list;
            return OwnByPage.TryGetValue(tab, out tabs) && tabs.TryGetValue(subTab, out list) ? list : new List<BagItem>();
        }
        var found = new List<BagItem>();
        OtherUserBag bag;
        if (owner == null || !OtherBags.TryGetValue(owner, out bag))
            return found;
        foreach (BagItem item in bag.Items)
            foreach (IntPair page in Pages(item))
                if (page.First == tab && page.Second == subTab)
                    found.Add(item);
        return found;
    }

    public List<BagItem> GetCategoryItems(string owner, int category)
    {
        if (IsOwner(owner))
        {
            List<BagItem> list;
            return OwnByCategoryOnly.TryGetValue(category, out list) ? list : null;
        }
        OtherUserBag bag;
        return owner != null && OtherBags.TryGetValue(owner, out bag) ? bag.Items : null;
    }

    public BagItem GetItemByKey(string key)
    {
        BagItem item;
        return key != null && OwnByKey.TryGetValue(key, out item) ? item : null;
    }

    public BagItem GetItemByIdAndUid(string itemId, ulong uid) { return GetItemByKey(BagItem.KeyOf(itemId, uid)); }

    public BagItem GetOwnerItemByKey(string owner, string key)
    {
        if (IsOwner(owner))
            return GetItemByKey(key);
        OtherUserBag bag;
        BagItem item;
        return owner != null && key != null && OtherBags.TryGetValue(owner, out bag) && bag.ByKey.TryGetValue(key, out item) ? item : null;
    }

    public BagItem FindItem(string itemId) { return OwnItems.Find(item => item.id == itemId); }
    public List<BagItem> FindAllItems(string itemId) { return OwnItems.FindAll(item => item.id == itemId); }
    public bool HasItem(string itemId) { return FindItem(itemId) != null; }
    public bool HasCategory(int category) { return OwnByCategoryOnly.ContainsKey(category); }

    public List<BagItem> GetItemsByPlacement(string owner, int placement)
    {
        if (IsOwner(owner))
        {
            List<BagItem> placed;
            return OwnByCategoryOnly.TryGetValue(4, out placed) ? placed.FindAll(item => item.placementState == placement) : new List<BagItem>();
        }
        OtherUserBag bag;
        return owner != null && OtherBags.TryGetValue(owner, out bag) ? bag.Items.FindAll(item => item.placementState == placement)
                                                                    : new List<BagItem>();
    }

    public List<BagItem> GetPetItems(PetData pet)
    {
        Dictionary<int, PetItemGroup> pets;
        PetItemGroup group;
        if (pet != null && PetGroups.TryGetValue(pet.ownerId.ToString(), out pets) && pets.TryGetValue(pet.petId, out group))
            return new List<BagItem>(group.Items);
        return new List<BagItem>();
    }

    public int GetOwnedCount(string itemId)
    {
        StdItem config = ItemConfigManager.Instance.GetItemConfig(itemId);
        if (config == null)
            return 0;
        if (config.category == 6 && (config.kind == 10 || config.kind == 11))
        {
            UserData self = UserDataManager.Instance.GetSelfUser();
            WalletData wallet = self == null ? null : self.wallet;
            if (wallet == null)
                return 0;
            return config.kind == 10 ? wallet.secondCurrency : wallet.coins;
        }
        if (config.countMode < 2)
            return FindAllItems(itemId).Count;
        BagItem item = FindItem(itemId);
        return item == null ? 0 : item.count;
    }

    public int GetCapacity(int tab, int subTab)
    {
        Dictionary<int, int> tabs;
        int slots;
        return Capacities.TryGetValue(tab, out tabs) && tabs.TryGetValue(subTab, out slots) ? slots : DefaultCapacity;
    }

    // Every page of the item must take the amount; a page whose stack is open
    // takes one more slot at most.
    public bool CanHold(string itemId, int amount)
    {
        StdItem config = ItemConfigManager.Instance.GetItemConfig(itemId);
        if (config == null || config.kindRefs == null)
            return config != null;
        bool result = true;
        foreach (IntPair page in config.kindRefs)
        {
            List<BagItem> items = GetItemsByPage(SelfIdText, page.First, page.Second);
            int need;
            if (config.countMode < 2)
                need = amount + items.Count;
            else if (items.Exists(item => item.stackState != 1))
                continue;
            else
                need = items.Count + 1;
            result = result && GetCapacity(page.First, page.Second) >= need;
        }
        return result;
    }

    public bool CanHoldItem(BagItem item, int amount) { return CanHold(item.id, amount); }

    // 10: no item; 0: it fits; 9: the bag is full, which the player is told.
    public int CheckCanAdd(BagItem item, int amount)
    {
        if (item == null || string.IsNullOrEmpty(item.id))
            return 10;
        if (CanHoldItem(item, amount))
            return 0;
        PopupMsgManager.Instance.ShowMessage(LocalLang.A.Text0072);
        return 9;
    }
}
