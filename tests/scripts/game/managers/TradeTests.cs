// The market: listings paged by twenty, newest first; the own rows by the
// listing slots; the refresh pacing; the free listing of the day; and removal
// replies that remove the listing they name.
using System;
using System.Collections;
using System.Collections.Generic;
using NUnit.Framework;
using G = GameProtocolTable;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class TradeTests
    {
        const int Self = 500;
        static readonly DateTime Now = new DateTime(2026, 5, 1, 12, 0, 0);
        DateTime savedServerTime;
        UserData self;

        static TradeManager Trade { get { return TradeManager.Instance; } }

        [SetUp]
        public void Open()
        {
            savedServerTime = RecordBase.ServerTime;
            RecordBase.ServerTime = Now;
            TradeManager.Reset();
            ItemConfigManager.Instance.Clear();
            ItemConfigManager.Instance.Put(new StdItem { id = "cup", modelName = "cup", timeLimit = 10 });
            UserDataManager.Instance.Clear();
            UserDataManager.Instance.SelfUserId = Self;
            self = new UserData();
            self.SetIdText(Self.ToString());
            UserDataManager.Instance.AddUser(Self, self);
            PetDataManager.Instance.Clear();
        }

        [TearDown]
        public void Shut()
        {
            RecordBase.ServerTime = savedServerTime;
            TradeManager.Reset();
            ItemConfigManager.Instance.Clear();
            UserDataManager.Instance.Clear();
            UserDataManager.Instance.SelfUserId = 0;
            PetDataManager.Instance.Clear();
        }

        static Hashtable Listing(int id, int kind, int hoursLeft = 5, bool item = true)
        {
            var detail = new Hashtable { { G.TradeMessageKey, CommonUtil.EncodeBase64("hi " + id) } };
            if (item)
                detail[G.TradeItemsKey] = new Hashtable { { G.ItemIdKey, "cup" }, { G.ItemNumberKey, id.ToString() },
                    { G.TradeTimeKey, Now.AddDays(5).ToString("yyyy-MM-dd HH:mm:ss") } };
            return new Hashtable {
                { G.TradeIdKey, id.ToString() }, { G.TradeKindKey, kind.ToString() }, { G.TradePriceKey, "30" },
                { G.TradeTimeKey, Now.AddHours(hoursLeft).ToString("yyyy-MM-dd HH:mm:ss") }, { G.TradeDetailKey, detail } };
        }

        static ParamObject Reply(params object[] result)
        {
            var p = new ParamObject();
            for (int i = 0; i < result.Length; i += 2)
                p.SetResult(result[i], result[i + 1]);
            return p;
        }

        static ParamObject MarketList(int first, int count, int kind = 1)
        {
            var list = new ArrayList();
            for (int id = first; id < first + count; id++)
                list.Add(Listing(id, kind));
            return Reply(G.TradeListKey, list);
        }

        [Test]
        public void FortyFiveListingsMakePagesOfTwentyTwentyAndFive()
        {
            Trade.OnMarketListResponse(MarketList(1, 45));
            Dictionary<int, List<DvWrapItemData>> pages = Trade.PagesByKind[1];
            Assert.AreEqual(new[] { 20, 20, 5 }, new[] { pages[1].Count, pages[2].Count, pages[3].Count });
            Assert.AreEqual(45, pages[1][0].ListingId, "newest first");
            Assert.AreEqual(new long[] { 1, 45 }, new[] { Trade.GetLowestId(1), Trade.GetHighestId(1) });
            Trade.ShowKind(1);
            Assert.AreEqual(3, Trade.GetPageCount());
            Trade.GoToPage(7);
            Assert.AreEqual(3, Trade.CurrentPage);
            Trade.GoToPage(0);
            Assert.AreEqual(3, Trade.CurrentPage);
            Assert.AreEqual(5, Trade.GetShownPage().Count);
            Trade.PrevPage();
            Assert.AreEqual(2, Trade.CurrentPage);
            DvWrapItemData first = pages[1][0];
            Assert.AreEqual(new object[] { 1, 30, "hi 45", 0.5f }, new object[] { first.Quantity, first.Price, first.Message, first.Item.fillRatio });
        }

        [Test]
        public void ExpiredAndUnconfiguredListingsLeave()
        {
            var list = new ArrayList { Listing(1, 1), Listing(2, 1, -1), Listing(3, 2, 5, false) };
            ((Hashtable)((Hashtable)((Hashtable)list[0])[G.TradeDetailKey])[G.TradeItemsKey])[G.ItemIdKey] = "unknown";
            ((Hashtable)((Hashtable)list[2])[G.TradeDetailKey])[G.TradePetKey] = new Hashtable { { G.PetIdKey, "8" } };
            Trade.OnMarketListResponse(Reply(G.TradeListKey, list));
            Assert.IsFalse(Trade.ListingsByKind.ContainsKey(1) && Trade.ListingsByKind[1].Count > 0);
            Assert.AreEqual(8, Trade.ListingsByKind[2][3].Pet.petId);
            Assert.IsNull(PetDataManager.Instance.GetPet(8), "the offered pet is not registered");
            Trade.OnMarketListResponse(MarketList(10, 1));
            RecordBase.ServerTime = Now.AddHours(6);
            Trade.OnMarketListResponse(Reply());
            Assert.AreEqual(0, Trade.ListingsByKind[1].Count, "a passed listing goes at the next rebuild");
        }

        [Test]
        public void AListingWithAnItemAndAPetAndNoKindIsAnItemListing()
        {
            Hashtable both = Listing(4, 0);
            ((Hashtable)both[G.TradeDetailKey])[G.TradePetKey] = new Hashtable { { G.PetIdKey, "8" } };
            Assert.AreEqual(1, Trade.ParseListing(both).Kind);
            Assert.AreEqual(0, Trade.ParseListing(null).ListingId);
        }

        static int PointsForIndex(UserData user, int index)
        {
            for (int points = 0; points < 10000000; points += 50)
            {
                user.memberPoints = points;
                if (user.GetThresholdIndex() == index)
                    return points;
            }
            return -1;
        }

        // threshold index, slots, own rows
        [TestCase(0, 5, 3)]
        [TestCase(1, 5, 3)]
        [TestCase(3, 7, 4)]
        public void TheSlotsFollowTheThresholdLevel(int index, int slots, int rows)
        {
            self.memberExpiry = CommonUtil.LocalClock().AddYears(1).ToString("yyyy-MM-dd HH:mm:ss");
            RecordBase.ServerTime = CommonUtil.LocalClock();
            Assert.AreNotEqual(-1, PointsForIndex(self, index));
            Assert.AreEqual(index, self.GetThresholdLevel());
            Assert.AreEqual(slots, Trade.GetListingSlots());
            Trade.OnOwnListingsResponse(Reply(G.TradeListKey, new ArrayList { Listing(1, 1), Listing(2, 1), Listing(3, 2) }));
            Assert.AreEqual(rows, Trade.OwnRows.Count);
            Assert.AreEqual(3, Trade.OwnListingCount);
            Assert.AreEqual(3, Trade.OwnRows[1].Cells[0].ListingId);
            Assert.IsNull(Trade.OwnRows[1].Cells[1]);
        }

        [Test]
        public void ASecondRefreshWithinThreeMinutesFails()
        {
            Assert.IsTrue(Trade.CanRefreshA(1), "the first is pending");
            RecordBase.ServerTime = Now.AddMinutes(2);
            Assert.IsFalse(Trade.CanRefreshA(1));
            Assert.IsTrue(Trade.CanRefreshA(2), "each kind on its own");
            RecordBase.ServerTime = Now.AddMinutes(3);
            Assert.IsTrue(Trade.CanRefreshA(1));
            Assert.IsTrue(Trade.CanRefreshB(1), "the second group keeps its own time");
            Assert.IsFalse(Trade.CanRefreshA(4));
        }

        [TestCase("2026-12-31 22:00:00", "2027-01-01 08:00:00", true)]
        [TestCase("2026-05-01 08:00:00", "2026-05-01 23:00:00", false)]
        [TestCase("2026-05-01 08:00:00", "2026-05-02 00:00:01", true)]
        [TestCase("2025-05-03 08:00:00", "2026-05-02 00:00:01", true)]
        public void TheFreeListingComesBackOnALaterDay(string used, string now, bool free)
        {
            self.detailDate5 = DateTime.Parse(used);
            RecordBase.ServerTime = DateTime.Parse(now);
            Assert.AreEqual(free, Trade.UpdateFreeListingAvailable());
        }

        [Test]
        public void AddingAndRemovingListings()
        {
            Trade.OnMarketListResponse(MarketList(1, 3));
            var sell = Reply(G.TradeListingKey, Listing(9, 1));
            sell.SetParam(G.TradeTimeKey, "0");
            Trade.SetReplacedListingId(2);
            Trade.OnListingAddedResponse(sell);
            Assert.AreEqual(Now, self.detailDate5, "the free listing was used");
            CollectionAssert.AreEquivalent(new long[] { 1, 3, 9 }, Trade.ListingsByKind[1].Keys);
            Assert.IsTrue(Trade.OwnListings.ContainsKey(9));
            Trade.SelectedListing = Trade.ListingsByKind[1][1];
            Trade.OnListingRemovedResponse(Reply(G.TradeIdKey, "9"));
            CollectionAssert.AreEquivalent(new long[] { 1, 3 }, Trade.ListingsByKind[1].Keys, "the named one went, not the selected");
            Assert.IsFalse(Trade.OwnListings.ContainsKey(9));
            Trade.OnListingRemovedResponse(Reply());
            CollectionAssert.AreEquivalent(new long[] { 3 }, Trade.ListingsByKind[1].Keys, "a reply naming none removes the selected");
        }

        [Test]
        public void TheFeeTiers()
        {
            TradeManager.LoadFeeTable("<fees><f id=\"1\" fee1=\"2\" fee2=\"3\" fee3=\"4\"/><f id=\"2\"/></fees>");
            Assert.AreEqual(4, TradeManager.GetFee(1).FeeValue3);
            Assert.AreEqual(1, TradeManager.GetFeeCount());
            TradeManager.LoadFeeTable(null);
            Assert.IsNotNull(TradeManager.GetFee(2));
            Assert.Throws<FormatException>(() => TradeManager.LoadFeeTable("<fees><f id=\"x\"/></fees>"));
        }
    }
}
