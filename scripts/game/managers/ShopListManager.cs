// The shop-list manager in its least form: the post its throttled requests go
// through, which hands them to the service's send, and the lists the shop-list
// windows show.
using System.Collections;

public class ShopListManager
{
    const string AttachMissingLine = "shop list: reply without a list";
    const string ApplyLine = "shop list applied";
    const string ApplyMissingLine = "shop list: nothing to apply";
    const string CurrentLine = "current shop limit ";
    const string RefreshLine = "shop windows refreshed";

    public int Posted;
    public int Refreshes;
    public readonly ArrayList Entries = new ArrayList();
    ShopListDto currentShop;

    public static ShopListManager Instance { get { return ManagerSingleton<ShopListManager>.Instance; } }

    public void Post(BaseDto record, BaseService service)
    {
        Posted++;
        service.SendRequest(record);
    }

    // Each entry replaces the held one of its id, or joins the list; ids ascend.
    public void MergeEntries(BaseDto record)
    {
        ArrayList list = record.Param.GetResult<ArrayList>(GameProtocolTable.ShopListKey);
        if (list == null)
            return;
        foreach (object item in list)
        {
            var entry = item as Hashtable;
            if (entry == null)
                continue;
            int id = EntryId(entry);
            int at = IndexOf(id);
            if (at < 0)
                Entries.Add(entry);
            else
                Entries[at] = entry;
        }
        if (Entries.Count > 1)
            Entries.Sort(new EntryOrder());
    }

    public void AttachList(BaseDto record)
    {
        var shop = (ShopListDto)record;
        ArrayList list = record.Param.GetResult<ArrayList>(GameProtocolTable.ShopListKey);
        if (list == null)
        {
            LogUtil.Log(AttachMissingLine);
            return;
        }
        shop.list = new ArrayList(list);
    }

    public void ApplyList(BaseDto record)
    {
        LogUtil.Log(ApplyLine);
        ArrayList list = record.Param.GetResult<ArrayList>(GameProtocolTable.ShopListKey);
        if (list == null)
        {
            LogUtil.Log(ApplyMissingLine);
            return;
        }
        var shop = record as ShopListDto;
        if (shop != null)
        {
            shop.list = new ArrayList(list);
            shop.limit = record.Param.GetResult(GameProtocolTable.ShopLimitKey, shop.limit);
        }
        currentShop = shop;
        AppManager app = AppContext.GetManager();
        if (app != null)
            app.RunOnMainThread(delegate { Refresh(); }, null);
    }

    public ShopListDto GetCurrentShop()
    {
        LogUtil.Log(CurrentLine, currentShop == null ? 0 : currentShop.limit);
        return currentShop;
    }

    public void Clear()
    {
        Entries.Clear();
        currentShop = null;
        Refreshes = 0;
    }

    void Refresh()
    {
        Refreshes++;
        LogUtil.Log(RefreshLine);
    }

    int IndexOf(int id)
    {
        for (int i = 0; i < Entries.Count; i++)
            if (EntryId((Hashtable)Entries[i]) == id)
                return i;
        return -1;
    }

    static int EntryId(Hashtable entry) { return CommonUtil.GetValue(entry, GameProtocolTable.ShopEntryIdKey, 0); }

    sealed class EntryOrder : IComparer
    {
        public int Compare(object a, object b) { return EntryId((Hashtable)a).CompareTo(EntryId((Hashtable)b)); }
    }
}
