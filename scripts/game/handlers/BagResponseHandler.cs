// The bag module: an owner's items and counts, a used item with what it brings,
// a gift to a user, changed items and added items.
using System.Collections;
using G = GameProtocolTable;

public class BagResponseHandler : ResponseHandlerBase
{
    const string EntryLine = "bag reply";
    const string ListLine = "bag list";
    const int OwnGiftEvent = 34;
    const int GiftEvent = 50;
    const int UsedKindEvent = 19;
    const int ProgressItemKind = 4;
    const int RewardItemKind = 13;
    const int RewardNoticeKind = 3;

    static readonly ActionTable successCases = new ActionTable(G.C1, 0, G.C3, 1, G.C6, 2, G.C9, 3, G.C5, 4, G.C7, 5, G.C14, 6, G.C15, 7);

    public override void OnSuccess(BaseDto record)
    {
        LogUtil.Log(EntryLine);
        int action;
        if (!successCases.TryGet(record.ActionName, out action))
            return;
        switch (action)
        {
            case 0:
                ApplyBagList(record);
                break;
            case 1:
                ApplyItemReply(record);
                break;
            case 2:
                ApplyTargetReply(record);
                break;
            case 4:
                UpdateItems(record);
                break;
            case 6:
                AddCountsAndItems(record);
                break;
        }
    }

    // Another owner's list leaves the own counts alone. A record of another kind
    // names no owner: it fails here, and the base reports it.
    void ApplyBagList(BaseDto record)
    {
        LogUtil.Log(ListLine);
        Hashtable table = record.Param.GetResult<Hashtable>(G.ItemListKey);
        var owner = (BagOwnerDto)record;
        if (table == null)
            return;
        BagManager bag = BagManager.Instance;
        if (owner.ownerId == UserDataManager.Instance.SelfUserIdText)
            bag.ApplyItemCounts(table[G.ItemCountsKey] as Hashtable, owner.ownerId);
        bag.ParseItemList(table[G.BagListKey] as ArrayList, owner.ownerId);
    }

    void ApplyItemReply(BaseDto record)
    {
        ParamObject p = record.Param;
        BagManager bag = BagManager.Instance;
        UserDataManager users = UserDataManager.Instance;
        AddCountsAndItems(record);
        if (p.HasResult(G.UserEntryKey))
            users.ParseUser(p.GetResultObject(G.UserEntryKey), true);
        StdItem used = ItemConfigManager.Instance.GetItemConfig(((BagOwnerDto)record).itemId);
        int kind = used == null ? 0 : used.GetKind();
        if (kind == ProgressItemKind)
        {
            TaskManager.Instance.ReportProgress(UsedKindEvent, 1, 1, "", 0);
            ProgressTracker.Instance.AddProgress(UsedKindEvent, 1, true);
        }
        else if (kind == RewardItemKind)
        {
            bag.ParseOwnItems(p);
            if (p.HasResult(G.UserEntryKey))
                users.ParseUser(p.GetResultObject(G.UserEntryKey), true);
            UserData self = users.GetSelfUser();
            App.GetService<PetService>().ApplyOwnPets(p, self);
            TaskManager.Instance.ApplyRewardReply(p, self);
            var catalog = record.GetResult<Hashtable>(G.CatalogListKey);
            if (catalog != null)
                ItemCatalogManager.Instance.LoadEntries(catalog);
            StdItem notice = ItemConfigManager.Instance.GetItemConfig(record.GetResult<string>(G.RewardItemKey));
            int count = record.GetResult(G.RewardCountKey, 0);
            ItemNoticeWindow.Show(RewardNoticeKind, notice, "", count);
        }
        if (p.HasResult(G.PetEntryKey))
            PetDataManager.Instance.ParsePet(p.GetResult<Hashtable>(G.PetEntryKey), true);
    }

    void ApplyTargetReply(BaseDto record)
    {
        int target = record.Param.GetResult(G.TargetUserKey, 0);
        if (target == UserDataManager.Instance.SelfUserId)
            ProgressTracker.Instance.AddProgress(OwnGiftEvent, 1, true);
        else
        {
            ProgressTracker.Instance.AddProgress(GiftEvent, 1, true);
            TaskManager.Instance.ReportProgress(GiftEvent, 1, 1, "", 0);
        }
        UserDataManager.Instance.UpdateSelfFromResponse(record.Param);
    }

    // Keys the bag holds no group for are skipped.
    static void UpdateItems(BaseDto record)
    {
        Hashtable table = record.Param.GetResult<Hashtable>(G.ItemListKey);
        if (table == null)
            return;
        BagManager bag = BagManager.Instance;
        string self = UserDataManager.Instance.SelfUserIdText;
        foreach (DictionaryEntry entry in table)
        {
            BagItemGroup group = bag.GetGroup(entry.Key as string);
            if (group != null)
                bag.UpdateItem(group, entry.Value, self);
        }
    }

    static void AddCountsAndItems(BaseDto record)
    {
        ParamObject p = record.Param;
        BagManager bag = BagManager.Instance;
        if (p.HasResult(G.ItemCountsKey))
            bag.ApplyItemCounts(p.GetResult<Hashtable>(G.ItemCountsKey), UserDataManager.Instance.SelfUserIdText);
        var items = p.GetResult<Hashtable>(G.ItemListKey);
        if (items == null)
            return;
        foreach (DictionaryEntry entry in items)
            bag.AddItemFromEntry(entry.Value);
    }

    public override void OnError(BaseDto record) { }
}
