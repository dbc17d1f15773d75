// The player market: listings of items (kind 1) and pets (kind 2) cut into
// pages of 20, newest first; the own listings (kind 3) two to a row; the own
// listing slots, the refresh pacing, the free listing of the day and the fee
// tiers. Each trade reply is also kept, with its parameters and result logged.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Xml;
using NorvaEngine;
using G = GameProtocolTable;

public class DvWrapItemData
{
    public long ListingId;
    public int Kind;
    public string ExpiryText = "";
    public int Quantity;
    public int Price;
    public string Message = "";
    public BagItem Item;
    public PetData Pet;
    public UserData Owner;
    public int FeeTierId;
}

public class TradeFeeData
{
    public int Id;
    public int FeeValue1;
    public int FeeValue2;
    public int FeeValue3;
}

public class OwnListingRow
{
    public readonly DvWrapItemData[] Cells = new DvWrapItemData[2];
}

public class TradeManager : ReplyLedger
{
    public const int PageSize = 20;
    const double TicksPerMinute = 600000000.0;
    const double TicksPerDay = 864000000000.0;
    const string MissingConfigLine = "trade: no configuration of item ";

    static TradeManager instance;
    public static readonly Dictionary<int, TradeFeeData> FeeTable = new Dictionary<int, TradeFeeData>();

    public readonly Dictionary<int, Dictionary<int, List<DvWrapItemData>>> PagesByKind = new Dictionary<int, Dictionary<int, List<DvWrapItemData>>>();
    public readonly Dictionary<int, Dictionary<long, DvWrapItemData>> ListingsByKind = new Dictionary<int, Dictionary<long, DvWrapItemData>>();
    public Dictionary<int, List<DvWrapItemData>> SortedByKind = new Dictionary<int, List<DvWrapItemData>>();
    public readonly List<OwnListingRow> OwnRows = new List<OwnListingRow>();
    public readonly Dictionary<long, DvWrapItemData> OwnListings = new Dictionary<long, DvWrapItemData>();
    public readonly Dictionary<int, long> LowestIdByKind = new Dictionary<int, long>();
    public readonly Dictionary<int, long> HighestIdByKind = new Dictionary<int, long>();
    public DvWrapItemData SelectedListing;
    public readonly Dictionary<int, DateTime> LastRefreshA = new Dictionary<int, DateTime>();
    public readonly Dictionary<int, DateTime> LastRefreshB = new Dictionary<int, DateTime>();
    public readonly Dictionary<int, bool> RefreshPendingA = new Dictionary<int, bool>();
    public readonly Dictionary<int, bool> RefreshPendingB = new Dictionary<int, bool>();
    public long ReplacedListingId;
    public int CurrentKind = 1;
    public int CurrentPage = 1;
    public int ListingSlots;
    public int OwnListingCount;
    public bool FreeListingAvailable;
    public int RefreshMinutesA = 3;
    public int RefreshMinutesB = 3;

    public TradeManager() : base("trade") { }

    public static TradeManager Instance
    {
        get
        {
            if (instance == null)
            {
                instance = new TradeManager();
                instance.Init();
            }
            return instance;
        }
    }

    public void Init()
    {
        for (int kind = 1; kind <= 2; kind++)
            LowestIdByKind[kind] = HighestIdByKind[kind] = 0;
        for (int kind = 1; kind <= 3; kind++)
            RefreshPendingA[kind] = RefreshPendingB[kind] = true;
    }

    public static void Reset() { instance = null; }

    static DateTime Now { get { return RecordBase.ServerTime; } }

    // --- The replies, kept and logged as they arrive.

    public void ApplyList(ParamObject p) { Apply("list", p); OnMarketListResponse(p); }
    public void ApplyOffer(ParamObject p) { Apply("offer", p); OnOwnListingsResponse(p); }
    public void ApplyBuy(ParamObject p) { Apply("buy", p); OnListingRemovedResponse(p); }
    public void ApplyCancel(ParamObject p) { Apply("cancel", p); OnListingRemovedResponse(p); }
    public void ApplySell(ParamObject p) { Apply("sell", p); OnListingAddedResponse(p); }
    public void ApplyResult(ParamObject p) { Apply("result", p); }

    void Apply(string operation, ParamObject p)
    {
        Debug.Log("trade " + operation);
        Debug.Log(p.ParamsToJson());
        Debug.Log(p.ResultToJson());
        Keep(operation, p);
    }

    // --- Fee tiers.

    public static void LoadFeeTable(string xml)
    {
        if (xml == null)
            return;
        Debug.Log("trade fees loading");
        FeeTable.Clear();
        foreach (XmlNode node in XmlUtil.LoadXmlNodes(xml))
        {
            if (node.NodeType != XmlNodeType.Element)
                continue;
            var fee = new TradeFeeData();
            foreach (XmlAttribute attribute in node.Attributes)
                switch (attribute.Name)
                {
                    case "id": fee.Id = int.Parse(attribute.Value); break;
                    case "fee1": fee.FeeValue1 = int.Parse(attribute.Value); break;
                    case "fee2": fee.FeeValue2 = int.Parse(attribute.Value); break;
                    case "fee3": fee.FeeValue3 = int.Parse(attribute.Value); break;
                }
            FeeTable[fee.Id] = fee;
        }
    }

    public static TradeFeeData GetFee(int id)
    {
        TradeFeeData fee;
        return FeeTable.TryGetValue(id, out fee) ? fee : null;
    }

    public static int GetFeeCount() { return FeeTable.Count - 1; }

    // --- Listings.

    static bool HasEntries(Hashtable table) { return table != null && table.Count > 0; }

    public DvWrapItemData ParseListing(object data)
    {
        var listing = new DvWrapItemData();
        var o = data as Hashtable;
        if (!HasEntries(o))
            return listing;
        listing.ListingId = CommonUtil.GetValue(o, G.TradeIdKey, 0);
        listing.ExpiryText = CommonUtil.GetValue(o, G.TradeTimeKey, default(DateTime)).ToString();
        listing.Kind = CommonUtil.GetValue(o, G.TradeKindKey, 0);
        int quantity = CommonUtil.GetValue(o, G.TradeQuantityKey, 0);
        listing.Quantity = quantity == 0 ? 1 : quantity;
        listing.Price = CommonUtil.GetValue(o, G.TradePriceKey, 0);
        var detail = o[G.TradeDetailKey] as Hashtable;
        if (!HasEntries(detail))
            return listing;
        listing.Message = CommonUtil.DecodeBase64(CommonUtil.GetValue(detail, G.TradeMessageKey, ""));
        var items = detail[G.TradeItemsKey] as Hashtable;
        if (HasEntries(items))
        {
            var item = new BagItem { id = CommonUtil.GetValue(items, G.ItemIdKey, "") };
            item.config = ItemConfigManager.Instance.GetItemConfig(item.id);
            item.uniqueNumber = CommonUtil.GetValue(items, G.ItemNumberKey, 0UL);
            item.SetCount(CommonUtil.GetValue(items, G.ItemCountKey, 0));
            item.expiry = CommonUtil.ParseDateTime(CommonUtil.GetValue(items, G.TradeTimeKey, ""));
            if (item.config != null)
            {
                double days = Math.Max(0.0, (item.expiry - Now).Ticks / TicksPerDay);
                item.SetFillRatio((float)(days / item.config.timeLimit));
            }
            listing.Item = item;
            if (listing.Kind == 0)
                listing.Kind = 1;
        }
        if (detail.ContainsKey(G.TradeUserKey))
            listing.Owner = UserDataManager.Instance.ParseUser(detail[G.TradeUserKey], false);
        if (detail[G.TradePetKey] != null)
        {
            listing.Pet = PetDataManager.Instance.ParsePet(detail[G.TradePetKey], false);
            if (listing.Kind == 0)
                listing.Kind = 2;
        }
        return listing;
    }

    static bool IsLive(DvWrapItemData listing) { return CommonUtil.ParseDateTime(listing.ExpiryText) > Now; }

    static Dictionary<long, DvWrapItemData> KindTable(Dictionary<int, Dictionary<long, DvWrapItemData>> byKind, int kind)
    {
        Dictionary<long, DvWrapItemData> table;
        if (!byKind.TryGetValue(kind, out table))
            byKind[kind] = table = new Dictionary<long, DvWrapItemData>();
        return table;
    }

    public void OnMarketListResponse(ParamObject p)
    {
        if (p == null)
            return;
        Debug.LogError(p.ParamsToJson());
        Debug.LogError(p.ResultToJson());
        object list = p.GetResultObject(G.TradeListKey);
        IEnumerable entries = list is IDictionary ? (IEnumerable)((IDictionary)list).Values : list as IList;
        if (entries != null)
            foreach (object entry in entries)
            {
                DvWrapItemData listing = ParseListing(entry);
                if (!IsLive(listing))
                    continue;
                if (listing.Item != null && listing.Item.config == null)
                {
                    Debug.LogError(MissingConfigLine + listing.Item.id);
                    continue;
                }
                KindTable(ListingsByKind, listing.Kind)[listing.ListingId] = listing;
            }
        SortedByKind = SortByKind(ListingsByKind);
        BuildPages(SortedByKind, true);
    }

    // Newest id first; expired listings leave the store on the way.
    public Dictionary<int, List<DvWrapItemData>> SortByKind(Dictionary<int, Dictionary<long, DvWrapItemData>> listings)
    {
        var sorted = new Dictionary<int, List<DvWrapItemData>>();
        foreach (KeyValuePair<int, Dictionary<long, DvWrapItemData>> kind in listings)
        {
            var ids = new List<long>(kind.Value.Keys);
            ids.Sort();
            var list = new List<DvWrapItemData>();
            for (int i = ids.Count - 1; i >= 0; i--)
            {
                DvWrapItemData listing = kind.Value[ids[i]];
                if (IsLive(listing))
                    list.Add(listing);
                else
                    kind.Value.Remove(ids[i]);
            }
            sorted[kind.Key] = list;
        }
        return sorted;
    }

    public void BuildPages(Dictionary<int, List<DvWrapItemData>> sorted, bool remember)
    {
        PagesByKind.Clear();
        foreach (KeyValuePair<int, List<DvWrapItemData>> kind in sorted)
        {
            List<DvWrapItemData> list = kind.Value;
            if (remember && list.Count > 0)
            {
                if (list[list.Count - 1] != null)
                    LowestIdByKind[kind.Key] = list[list.Count - 1].ListingId;
                if (list[0] != null)
                    HighestIdByKind[kind.Key] = list[0].ListingId;
            }
            var pages = new Dictionary<int, List<DvWrapItemData>>();
            for (int j = 0; j < list.Count; j++)
            {
                List<DvWrapItemData> page;
                if (!pages.TryGetValue(j / PageSize + 1, out page))
                    pages[j / PageSize + 1] = page = new List<DvWrapItemData>();
                page.Add(list[j]);
            }
            PagesByKind[kind.Key] = pages;
        }
    }

    public void SetReplacedListingId(long id) { ReplacedListingId = id; }

    public long GetLowestId(int kind)
    {
        long id;
        return LowestIdByKind.TryGetValue(kind, out id) ? id : 0;
    }

    public long GetHighestId(int kind)
    {
        long id;
        return HighestIdByKind.TryGetValue(kind, out id) ? id : 0;
    }

    // --- Pages shown.

    public int GetPageCount()
    {
        if (CurrentKind == 3)
            return 1;
        Dictionary<int, List<DvWrapItemData>> pages;
        return PagesByKind.TryGetValue(CurrentKind, out pages) ? Math.Max(pages.Count, 1) : 1;
    }

    public void ShowKind(int kind) { ShowPage(kind, 1); }

    public void ShowPage(int kind, int page)
    {
        if (kind != 3 && !PagesByKind.ContainsKey(kind))
            PagesByKind[kind] = new Dictionary<int, List<DvWrapItemData>>();
        CurrentKind = kind;
        CurrentPage = page;
    }

    // The listings of the page shown; kind 3 is the own rows' one page.
    public List<DvWrapItemData> GetShownPage()
    {
        Dictionary<int, List<DvWrapItemData>> pages;
        List<DvWrapItemData> page;
        return PagesByKind.TryGetValue(CurrentKind, out pages) && pages.TryGetValue(CurrentPage, out page) ? page : new List<DvWrapItemData>();
    }

    public void PrevPage()
    {
        if (CurrentPage != 1)
            ShowPage(CurrentKind, CurrentPage - 1);
    }

    public void NextPage()
    {
        if (CurrentPage < GetPageCount())
            ShowPage(CurrentKind, CurrentPage + 1);
    }

    public void GoToPage(int page)
    {
        if (page <= 0)
            return;
        if (page >= GetPageCount())
        {
            if (CurrentKind != 3)
                ShowPage(CurrentKind, GetPageCount());
            return;
        }
        ShowPage(CurrentKind, page);
    }

    public void RefreshCurrentPage() { ShowPage(CurrentKind, CurrentPage); }

    static bool CanRefresh(Dictionary<int, bool> pending, Dictionary<int, DateTime> last, int minutes, int kind)
    {
        if (kind < 1 || kind > 3)
            return false;
        bool waiting;
        if (pending.TryGetValue(kind, out waiting) && waiting)
        {
            pending[kind] = false;
            last[kind] = Now;
            return true;
        }
        DateTime then;
        last.TryGetValue(kind, out then);
        if ((Now - then).Ticks / TicksPerMinute < minutes)
            return false;
        last[kind] = Now;
        return true;
    }

    public bool CanRefreshA(int kind) { return CanRefresh(RefreshPendingA, LastRefreshA, RefreshMinutesA, kind); }
    public bool CanRefreshB(int kind) { return CanRefresh(RefreshPendingB, LastRefreshB, RefreshMinutesB, kind); }

    // --- The own listings.

    public int GetListingSlots()
    {
        if (ListingSlots == 0)
        {
            UserData self = UserDataManager.Instance.GetSelfUser();
            int level = self == null ? 0 : self.GetThresholdLevel();
            ListingSlots = 5 + Math.Max(level - 1, 0);
        }
        return ListingSlots;
    }

    public void BuildOwnRows(Dictionary<long, DvWrapItemData> own)
    {
        var ids = new List<long>(own.Keys);
        ids.Sort();
        OwnListingCount = ids.Count;
        int rows = GetListingSlots() / 2 + 1;
        OwnRows.Clear();
        for (int r = 0; r < rows; r++)
        {
            var row = new OwnListingRow();
            for (int c = 0; c < 2; c++)
                row.Cells[c] = 2 * r + c < ids.Count ? own[ids[2 * r + c]] : null;
            OwnRows.Add(row);
        }
    }

    public void OnListingAddedResponse(ParamObject p)
    {
        if (p == null)
            return;
        Debug.LogError(p.ParamsToJson());
        Debug.LogError(p.ResultToJson());
        UserData self = UserDataManager.Instance.GetSelfUser();
        if (self != null && p.HasParam(G.TradeTimeKey) && p.GetParam(G.TradeTimeKey, -1) == 0)
            self.detailDate5 = Now;
        if (!p.HasResult(G.TradeListingKey))
            return;
        DvWrapItemData listing = ParseListing(p.GetResultObject(G.TradeListingKey));
        Dictionary<long, DvWrapItemData> kind = KindTable(ListingsByKind, listing.Kind);
        kind[listing.ListingId] = listing;
        kind.Remove(ReplacedListingId);
        SortedByKind = SortByKind(ListingsByKind);
        BuildPages(SortedByKind, false);
        OwnListings[listing.ListingId] = listing;
        OwnListings.Remove(ReplacedListingId);
        BuildOwnRows(OwnListings);
    }

    // The reply names the listing that went; the selection only stands in for a
    // reply that names none.
    public void OnListingRemovedResponse(ParamObject p)
    {
        if (p == null)
            return;
        Debug.LogError(p.ParamsToJson());
        Debug.LogError(p.ResultToJson());
        long id;
        if (p.HasResult(G.TradeIdKey))
            id = p.GetResult(G.TradeIdKey, 0);
        else if (SelectedListing != null)
            id = SelectedListing.ListingId;
        else
            return;
        if (OwnListings.Remove(id))
            BuildOwnRows(OwnListings);
        bool removed = false;
        foreach (Dictionary<long, DvWrapItemData> kind in ListingsByKind.Values)
            removed |= kind.Remove(id);
        if (removed)
        {
            SortedByKind = SortByKind(ListingsByKind);
            BuildPages(SortedByKind, false);
        }
    }

    public void OnOwnListingsResponse(ParamObject p)
    {
        if (p == null)
            return;
        Debug.LogError(p.ParamsToJson());
        Debug.LogError(p.ResultToJson());
        object list = p.GetResultObject(G.TradeListKey);
        IEnumerable entries = list is IDictionary ? (IEnumerable)((IDictionary)list).Values : list as IList;
        if (entries == null)
            return;
        OwnListings.Clear();
        foreach (object entry in entries)
        {
            DvWrapItemData listing = ParseListing(entry);
            OwnListings[listing.ListingId] = listing;
        }
        BuildOwnRows(OwnListings);
    }

    // The free listing is back on a later calendar day, also across the year's end.
    public bool UpdateFreeListingAvailable()
    {
        UserData self = UserDataManager.Instance.GetSelfUser();
        FreeListingAvailable = self != null && self.detailDate5.Date < Now.Date;
        return FreeListingAvailable;
    }
}
