// One row of the shop's goods table: the item sold, its price and currency, its
// sale window and quota, the purchase limits by threshold index and the price
// rule.
using System;
using System.Collections.Generic;

public class ShopGoods : StdItem
{
    // Discounted prices by the buyer's threshold index and threshold level.
    static readonly float[] RatesByIndex = { 1f, 0.95f, 0.9f, 0.85f, 0.8f, 0.75f, 0.7f };
    static readonly float[] RatesByLevel = { 1f, 0.95f, 0.9f, 0.85f, 0.8f, 0.75f, 0.7f };
    // How many of each item the own user bought, as the server counts them.
    public static readonly Dictionary<string, int> PurchasedCounts = new Dictionary<string, int>();

    public StdItem Config;
    public Dictionary<int, int> LimitTable;
    public int Flags;
    public DateTime StartTime;
    public DateTime EndTime;
    public int Quota;
    public bool Enabled;
    public int CurrencyKind;
    public float Price;
    public int Featured;
    public int DiscountKind;
    // Counted against the limit beside the count asked for.
    public int LimitAllowance;

    public bool IsTimeLimited { get { return Flags == 4; } }
    public bool IsQuotaLimited { get { return Flags == 8; } }

    public bool IsGoodsExpired() { return IsTimeLimited && CommonUtil.LocalClock() > EndTime; }

    public bool CheckLimit(int thresholdIndex, int count)
    {
        if (!IsTimeLimited && !IsQuotaLimited)
            return true;
        int limit;
        if (LimitTable == null || !LimitTable.TryGetValue(thresholdIndex, out limit))
            return false;
        return limit <= count + LimitAllowance;
    }

    public int GetRemaining()
    {
        int bought;
        PurchasedCounts.TryGetValue(id ?? "", out bought);
        return Quota - bought;
    }

    public bool IsSoldOut() { return IsQuotaLimited && GetRemaining() == 0; }

    public float GetPrice()
    {
        if (DiscountKind != 1)
            return Price;
        UserData self = UserDataManager.Instance.GetSelfUser();
        if (self == null)
            return Price;
        float byIndex = RatesByIndex[Math.Min(self.GetThresholdIndex(), RatesByIndex.Length - 1)];
        float byLevel = RatesByLevel[Math.Min(self.GetThresholdLevel(), RatesByLevel.Length - 1)];
        return Price * Math.Min(byIndex, byLevel);
    }
}
