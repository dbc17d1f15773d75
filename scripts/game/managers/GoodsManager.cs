// The shop catalogue: every goods row by item id, and the enabled, configured
// rows sold in this distribution by shop tab and sub-tab, by flags and tab and,
// when featured, by tab. It answers whether a purchase may go ahead; balances
// change only from the wallet a purchase reply brings.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.Xml;

public class GoodsManager
{
    public const string ItemColumn = "item";
    public const string PriceColumn = "price";
    public const string CurrencyColumn = "currency";
    public const string EnabledColumn = "on";
    public const string FlagsColumn = "flags";
    public const string WindowColumn = "window";
    public const string LimitsColumn = "limits";
    public const string FeaturedColumn = "featured";
    public const string DiscountColumn = "discount";
    public const string NoWindow = "-";
    // A sale window without a quota is told by its dates' times.
    public const string DateMarker = ":";

    static GoodsManager instance;

    public readonly Dictionary<string, ShopGoods> ByItemId = new Dictionary<string, ShopGoods>();
    public readonly Dictionary<int, Dictionary<int, List<ShopGoods>>> ByShop = new Dictionary<int, Dictionary<int, List<ShopGoods>>>();
    public readonly Dictionary<int, Dictionary<int, List<ShopGoods>>> ByFlags = new Dictionary<int, Dictionary<int, List<ShopGoods>>>();
    public readonly Dictionary<int, List<ShopGoods>> FeaturedByTab = new Dictionary<int, List<ShopGoods>>();
    public bool SpecialShopOpen;

    public static GoodsManager Instance
    {
        get
        {
            if (instance == null)
                instance = new GoodsManager();
            return instance;
        }
    }

    static int Strict(string text) { return int.Parse(text, NumberStyles.AllowLeadingSign, CultureInfo.InvariantCulture); }

    // Rows add to what is loaded. A number that is no integer ends the load,
    // keeping the rows before it.
    public void LoadGoods(string xml)
    {
        foreach (XmlNode node in XmlUtil.LoadXmlNodes(xml))
        {
            if (node.NodeType != XmlNodeType.Element)
                continue;
            var goods = new ShopGoods { id = "" };
            bool looked = false;
            foreach (XmlAttribute attribute in node.Attributes)
            {
                if (looked && goods.Config == null)
                {
                    goods.Enabled = false;
                    continue;
                }
                string value = attribute.Value;
                switch (attribute.Name)
                {
                    case ItemColumn:
                        goods.id = value;
                        goods.Config = ItemConfigManager.Instance.GetItemConfig(value);
                        looked = true;
                        break;
                    case PriceColumn: goods.Price = CommonUtil.ParseFloat(value); break;
                    case CurrencyColumn: goods.CurrencyKind = Strict(value); break;
                    case EnabledColumn: goods.Enabled = Strict(value) != 0; break;
                    case FlagsColumn: goods.Flags = Strict(value); break;
                    case WindowColumn: ReadWindow(goods, value); break;
                    case LimitsColumn: ReadLimits(goods, value); break;
                    case FeaturedColumn: goods.Featured = CommonUtil.ParseInt(value); break;
                    case DiscountColumn: goods.DiscountKind = CommonUtil.ParseInt(value); break;
                }
            }
            File(goods);
        }
    }

    static void ReadDates(ShopGoods goods, string text, DateTime now)
    {
        string[] dates = text.Split('_');
        goods.StartTime = dates.Length == 2 ? CommonUtil.ParseDateTime(dates[0]) : now;
        goods.EndTime = dates.Length == 2 ? CommonUtil.ParseDateTime(dates[1]) : now;
    }

    // "quota|start_end", "start_end", "quota", or none.
    static void ReadWindow(ShopGoods goods, string value)
    {
        DateTime now = CommonUtil.LocalClock();
        string[] parts = value.Split('|');
        if (value == NoWindow || value.Length == 0 || parts.Length >= 3)
        {
            goods.Quota = 0;
            goods.StartTime = goods.EndTime = now;
        }
        else if (parts.Length == 2)
        {
            goods.Quota = Strict(parts[0]);
            ReadDates(goods, parts[1], now);
        }
        else if (value.Contains(DateMarker))
            ReadDates(goods, value, now);
        else
            goods.Quota = Strict(value);
    }

    static void ReadLimits(ShopGoods goods, string value)
    {
        if (value.Length == 0)
            return;
        goods.LimitTable = new Dictionary<int, int>();
        foreach (string part in value.Split(','))
        {
            string[] pieces = part.Split('_');
            if (pieces.Length == 2)
                goods.LimitTable[CommonUtil.ParseInt(pieces[0])] = Strict(pieces[1]);
        }
    }

    static List<ShopGoods> ListIn(Dictionary<int, Dictionary<int, List<ShopGoods>>> map, int outer, int inner)
    {
        Dictionary<int, List<ShopGoods>> lists;
        if (!map.TryGetValue(outer, out lists))
            map[outer] = lists = new Dictionary<int, List<ShopGoods>>();
        List<ShopGoods> list;
        if (!lists.TryGetValue(inner, out list))
            lists[inner] = list = new List<ShopGoods>();
        return list;
    }

    // A row without a shop place has no tab to be listed under.
    void File(ShopGoods goods)
    {
        ByItemId[goods.id] = goods;
        StdItem config = goods.Config;
        if (!goods.Enabled || config == null)
            return;
        if (goods.CurrencyKind == 2 && Array.IndexOf(config.distributionTags.Split('_'), DeviceService.GetDistributionTag()) < 0)
            return;
        IntPair place = config.shopPlacement;
        if (place == null)
            return;
        ListIn(ByShop, place.First, place.Second).Add(goods);
        List<ShopGoods> byFlags = ListIn(ByFlags, goods.Flags, place.First);
        if (goods.Featured == 1)
        {
            List<ShopGoods> featured;
            if (!FeaturedByTab.TryGetValue(place.First, out featured))
                FeaturedByTab[place.First] = featured = new List<ShopGoods>();
            featured.Add(goods);
        }
        byFlags.Add(goods);
    }

    public void ClearAll()
    {
        ByItemId.Clear();
        ByShop.Clear();
        ByFlags.Clear();
        FeaturedByTab.Clear();
    }

    public ShopGoods GetByItemId(string itemId)
    {
        ShopGoods goods;
        return itemId != null && ByItemId.TryGetValue(itemId, out goods) ? goods : null;
    }

    static List<ShopGoods> Find(Dictionary<int, Dictionary<int, List<ShopGoods>>> map, int outer, int inner)
    {
        Dictionary<int, List<ShopGoods>> lists;
        List<ShopGoods> list;
        return map.TryGetValue(outer, out lists) && lists.TryGetValue(inner, out list) ? list : null;
    }

    public List<ShopGoods> GetByShop(int tab, int subTab) { return Find(ByShop, tab, subTab); }
    public List<ShopGoods> GetByFlags(int tab, int flags) { return Find(ByFlags, flags, tab); }

    public List<ShopGoods> GetFeatured(int tab)
    {
        List<ShopGoods> list;
        return FeaturedByTab.TryGetValue(tab, out list) ? list : null;
    }

    // The funds compare in double precision; equality passes.
    static bool Covers(int balance, float price, int count) { return (double)(float)balance >= (double)price * (float)count; }

    static WalletData OwnWallet()
    {
        UserData self = UserDataManager.Instance.GetSelfUser();
        return self == null || self.wallet == null ? new WalletData() : self.wallet;
    }

    // 8 expired, 3 index too low, 4 level too low, 5 or 6 over the limit (6 from
    // index 15), 1 short of second currency, 2 short of coins, 7 sold out; then
    // the bag's 0 (fits), 9 (full) or 10 (no item).
    public int TryBuy(ShopGoods goods, int thresholdIndex, int thresholdLevel, int count)
    {
        int check = CheckGoods(goods, thresholdIndex, thresholdLevel, count, goods.GetPrice(), true);
        return check != 0 ? check : BuyThroughBag(goods, count);
    }

    // One unit for the own user; 10 when every check passes, the bag not asked.
    public int CanSelfBuy(ShopGoods goods)
    {
        UserData self = UserDataManager.Instance.GetSelfUser();
        int index = self == null ? 0 : self.GetThresholdIndex();
        int level = self == null ? 0 : self.GetThresholdLevel();
        int check = CheckGoods(goods, index, level, 1, goods.GetPrice(), false);
        return check != 0 ? check : 10;
    }

    int CheckGoods(ShopGoods goods, int thresholdIndex, int thresholdLevel, int count, float price, bool coinsOnlyChecked)
    {
        StdItem config = goods.Config ?? new StdItem();
        if (goods.IsGoodsExpired())
            return 8;
        if (thresholdIndex < config.minThresholdIndex)
            return 3;
        if (thresholdLevel < config.minThresholdLevel)
            return 4;
        if (!goods.CheckLimit(thresholdIndex, count))
            return thresholdIndex < 15 ? 5 : 6;
        WalletData wallet = OwnWallet();
        if (goods.CurrencyKind == 0 && !Covers(wallet.secondCurrency, price, count))
            return 1;
        if (goods.CurrencyKind == 1 && !Covers(wallet.coins + wallet.bonusCoins, price, count))
            return 2;
        if (coinsOnlyChecked && goods.CurrencyKind == 3 && !Covers(wallet.coins, price, count))
            return 2;
        if (goods.IsSoldOut())
            return 7;
        return 0;
    }

    public int BuyThroughBag(ShopGoods goods, int count)
    {
        if (goods == null || string.IsNullOrEmpty(goods.id))
            return 10;
        return BagManager.Instance.CheckCanAdd(new BagItem { id = goods.id }, count);
    }

    // One pick from each filled sub-tab 0 to 5 of tab 1, drawn over the whole list.
    public string[] RandomShopPicks()
    {
        var picks = new List<string>();
        for (int subTab = 0; subTab <= 5; subTab++)
        {
            List<ShopGoods> list = GetByShop(1, subTab);
            if (list != null && list.Count > 0)
                picks.Add(list[NorvaEngine.Random.Range(0, list.Count)].id);
        }
        return picks.ToArray();
    }
}
