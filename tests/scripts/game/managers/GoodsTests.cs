// The shop catalogue: where each row is filed, the sale windows, the purchase
// checks in their order with the bag's answers after them, and the picks.
using System;
using System.Collections.Generic;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class GoodsTests
    {
        const int Self = 500;
        static GoodsManager Goods { get { return GoodsManager.Instance; } }
        UserData self;

        static void Configure(string id, int tab, int subTab, string tags = "", int minIndex = 0, int minLevel = 0)
        {
            ItemConfigManager.Instance.Put(new StdItem {
                id = id, modelName = id, shopPlacement = new IntPair(tab, subTab), distributionTags = tags, minThresholdIndex = minIndex,
                minThresholdLevel = minLevel, kindRefs = new List<IntPair> { new IntPair(tab, subTab) } });
        }

        [SetUp]
        public void Open()
        {
            Goods.ClearAll();
            ItemConfigManager.Instance.Clear();
            BagManager.Instance.Clear();
            ShopGoods.PurchasedCounts.Clear();
            UserDataManager.Instance.Clear();
            UserDataManager.Instance.SelfUserId = Self;
            self = new UserData { wallet = new WalletData { coins = 100, secondCurrency = 10, bonusCoins = 20 } };
            self.SetIdText(Self.ToString());
            UserDataManager.Instance.AddUser(Self, self);
            PopupMsgManager.Instance.Clear();
        }

        [TearDown]
        public void Shut()
        {
            Goods.ClearAll();
            ItemConfigManager.Instance.Clear();
            BagManager.Instance.Clear();
            ShopGoods.PurchasedCounts.Clear();
            UserDataManager.Instance.Clear();
            UserDataManager.Instance.SelfUserId = 0;
        }

        static string Row(string id, string attributes) { return "<g item=\"" + id + "\" " + attributes + "/>"; }

        [Test]
        public void TheFilingTable()
        {
            Configure("on", 1, 2);
            Configure("off", 1, 2);
            Configure("tagged", 1, 2, "other_tags");
            Configure("feat", 1, 3);
            Goods.LoadGoods("<goods>" + Row("on", "on=\"1\" flags=\"4\"") + Row("off", "on=\"0\" flags=\"4\"")
                + Row("tagged", "on=\"1\" currency=\"2\" flags=\"4\"") + Row("feat", "on=\"1\" featured=\"1\" flags=\"8\"")
                + Row("unknown", "on=\"1\" flags=\"4\"") + "</goods>");
            foreach (string id in new[] { "on", "off", "tagged", "feat", "unknown" })
                Assert.IsNotNull(Goods.GetByItemId(id), id);
            Assert.IsFalse(Goods.GetByItemId("unknown").Enabled, "no configuration: the rest of the row unread");
            CollectionAssert.AreEqual(new[] { "on" }, Goods.GetByShop(1, 2).ConvertAll(g => g.id));
            CollectionAssert.AreEqual(new[] { "on" }, Goods.GetByFlags(1, 4).ConvertAll(g => g.id));
            CollectionAssert.AreEqual(new[] { "feat" }, Goods.GetFeatured(1).ConvertAll(g => g.id));
            CollectionAssert.AreEqual(new[] { "feat" }, Goods.GetByFlags(1, 8).ConvertAll(g => g.id));
            CollectionAssert.AreEqual(new[] { "feat" }, Goods.GetByShop(1, 3).ConvertAll(g => g.id));
            Assert.IsNull(Goods.GetByShop(2, 2));
            Assert.IsNull(Goods.GetFeatured(2));
            Assert.Throws<FormatException>(() => Goods.LoadGoods("<goods>" + Row("on", "on=\"x\"") + "</goods>"));
        }

        [Test]
        public void SaleWindows()
        {
            Configure("a", 1, 0);
            Goods.LoadGoods("<goods>" + Row("a", "window=\"5|2026-05-01 00:00:00_2026-06-01 00:00:00\"") + "</goods>");
            ShopGoods windowed = Goods.GetByItemId("a");
            Assert.AreEqual(5, windowed.Quota);
            Assert.AreEqual(new DateTime(2026, 6, 1), windowed.EndTime);
            Goods.LoadGoods("<goods>" + Row("a", "window=\"1|2|3\"") + "</goods>");
            Assert.AreEqual(0, Goods.GetByItemId("a").Quota);
            Assert.AreNotEqual(default(DateTime), Goods.GetByItemId("a").StartTime, "both dates now");
            Goods.LoadGoods("<goods>" + Row("a", "window=\"12\"") + "</goods>");
            Assert.AreEqual(12, Goods.GetByItemId("a").Quota);
            Assert.AreEqual(default(DateTime), Goods.GetByItemId("a").StartTime);
        }

        // The checks in order: each case breaks one more rule than the next.
        [TestCase(8, 3, 3, 1)]
        [TestCase(3, 0, 3, 1)]
        [TestCase(4, 3, 0, 1)]
        [TestCase(5, 14, 3, 1)]
        [TestCase(6, 15, 3, 1)]
        public void TheChecksBeforeTheFunds(int code, int index, int level, int count)
        {
            Configure("g", 1, 0, "", 1, 1);
            var goods = new ShopGoods {
                id = "g", Config = ItemConfigManager.Instance.GetItemConfig("g"), Flags = 4, Price = 1,
                EndTime = code == 8 ? CommonUtil.LocalClock().AddDays(-1) : CommonUtil.LocalClock().AddDays(1),
                LimitTable = new Dictionary<int, int> { { 3, 1 } } };
            Assert.AreEqual(code, Goods.TryBuy(goods, index, level, count));
        }

        // currency kind, price, count, then the code; the wallet holds 100 coins, 10 of
        // the second currency and 20 bonus coins, and an equal sum passes.
        [TestCase(0, 5f, 3, 1)]
        [TestCase(0, 5f, 2, 0)]
        [TestCase(1, 41f, 3, 2)]
        [TestCase(1, 40f, 3, 0)]
        [TestCase(1, 30f, 4, 0)]
        [TestCase(3, 30f, 4, 2)]
        [TestCase(2, 1000f, 4, 0)]
        public void TheFunds(int currency, float price, int count, int code)
        {
            Configure("g", 1, 0);
            var goods = new ShopGoods { id = "g", Config = ItemConfigManager.Instance.GetItemConfig("g"), CurrencyKind = currency, Price = price };
            Assert.AreEqual(code, Goods.TryBuy(goods, 0, 0, count));
        }

        [Test]
        public void SoldOutThenTheBagsAnswers()
        {
            Configure("g", 1, 0);
            var goods = new ShopGoods {
                id = "g", Config = ItemConfigManager.Instance.GetItemConfig("g"), Flags = 8, Quota = 2, Price = 1, CurrencyKind = 2,
                LimitTable = new Dictionary<int, int> { { 0, 1 } } };
            ShopGoods.PurchasedCounts["g"] = 2;
            Assert.AreEqual(7, Goods.TryBuy(goods, 0, 0, 1));
            ShopGoods.PurchasedCounts["g"] = 1;
            Assert.AreEqual(0, Goods.TryBuy(goods, 0, 0, 1));
            Assert.AreEqual(9, Goods.TryBuy(goods, 0, 0, 16), "the page holds 15");
            Assert.AreEqual(1, PopupMsgManager.Instance.Shown.Count);
            Assert.AreEqual(10, Goods.TryBuy(new ShopGoods { id = "", Config = goods.Config }, 0, 0, 1));
            Assert.AreEqual(10, Goods.CanSelfBuy(goods), "every check passed; the bag is not asked");
            Assert.AreEqual(100, self.wallet.coins, "a check spends nothing");
        }

        [Test]
        public void CanSelfBuyAndTryBuyAgreeOnADiscountedRow()
        {
            Configure("g", 1, 0);
            self.memberPoints = 1000000;
            self.memberExpiry = CommonUtil.LocalClock().AddDays(30).ToString("yyyy-MM-dd HH:mm:ss");
            RecordBase.ServerTime = CommonUtil.LocalClock();
            var goods = new ShopGoods { id = "g", Config = ItemConfigManager.Instance.GetItemConfig("g"), CurrencyKind = 0, Price = 11, DiscountKind = 1 };
            Assert.Less(goods.GetPrice(), 10.5f);
            Assert.AreEqual(0, Goods.TryBuy(goods, self.GetThresholdIndex(), self.GetThresholdLevel(), 1));
            Assert.AreEqual(10, Goods.CanSelfBuy(goods), "the discounted price is what both compare");
        }

        [Test]
        public void BothRowsOfATwoRowSubTabArePicked()
        {
            Configure("first", 1, 2);
            Configure("second", 1, 2);
            Configure("only", 1, 4);
            Goods.LoadGoods("<goods>" + Row("first", "on=\"1\"") + Row("second", "on=\"1\"") + Row("only", "on=\"1\"") + "</goods>");
            var seen = new HashSet<string>();
            for (int draw = 0; draw < 200; draw++)
            {
                string[] picks = Goods.RandomShopPicks();
                Assert.AreEqual(2, picks.Length);
                Assert.AreEqual("only", picks[1]);
                seen.Add(picks[0]);
            }
            CollectionAssert.AreEquivalent(new[] { "first", "second" }, seen);
        }
    }
}
