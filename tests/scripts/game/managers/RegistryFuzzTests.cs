// The registries' readers of outside input under seeded mutations of valid
// input: the bag's item list, a pet object, a market listing, and the item,
// goods and auxiliary tables. A reply's reader gives a record or nothing and
// never raises; a table's loader raises only its clear format or XML error.
using System;
using System.Collections;
using System.Xml;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class RegistryFuzzTests
    {
        const string ItemList = "[{\"iid\":\"10300001\",\"un\":\"7\",\"iexp\":\"2026-06-01 00:00:00\",\"ipet\":\"3\",\"inum\":\"2\"," +
            "\"iscene\":\"4\",\"itext\":\"aGk=\",\"iurl\":\"a%20b\"},{\"iid\":\"40100001\",\"un\":\"8\",\"iuse\":\"3\",\"iown\":\"31\"}]";
        const string PetObject = "{\"pid\":\"9\",\"owner\":\"31\",\"ptype\":\"4\",\"pname\":\"UmV4\",\"plevel\":\"3\",\"pcount\":\"2\"," +
            "\"pdetail\":{\"keeper\":\"77\",\"kuntil\":\"2026-06-01 00:00:00\",\"pgrow\":\"2\"}}";
        const string Listing = "{\"tid\":\"4\",\"tkind\":\"1\",\"tqty\":\"0\",\"tprice\":\"30\",\"ttime\":\"2026-06-01 00:00:00\"," +
            "\"tdetail\":{\"tmsg\":\"aGk=\",\"titems\":{\"iid\":\"10300001\",\"un\":\"3\",\"ttime\":\"2026-06-01 00:00:00\"}," +
            "\"tuser\":{\"uid\":\"31\"},\"tpet\":{\"pid\":\"8\"}}}";
        const string ItemTable = "<items><i id=\"10300001\" pages=\"1_2,3_4\" days=\"10\" spec=\"0_2_0_0,hat#cap\" icon=\"hat_1.5\"/>" +
            "<i id=\"40100001\" spec=\"1,7_1_4_3_0.5_(1,2,3)_(4,5,6)\" param=\"4\"/><i id=\"42A00001\" param=\"3_4#2\"/></items>";
        const string GoodsTable = "<goods><g item=\"10300001\" price=\"5\" currency=\"1\" on=\"1\" flags=\"4\" " +
            "window=\"5|2026-05-01 00:00:00_2026-06-01 00:00:00\" limits=\"0_2,1_3\" featured=\"1\" discount=\"1\"/></goods>";
        const string RateTable = "<t><r id=\"1\" a2=\"one\" a3=\"5\"/><r id=\"2\" a3=\"-10\"/></t>";
        const string ListTable = "<t><r id=\"1\" a2=\"3,1,2\"/><r id=\"2\" a2=\"\"/></t>";
        const string MapTable = "<t><r id=\"1\" a2=\"m\" a3=\"a_1,b_2\"/><r id=\"2\"/></t>";

        [SetUp]
        public void Open()
        {
            RecordBase.ServerTime = new DateTime(2026, 5, 1);
            UserDataManager.Instance.Clear();
            UserDataManager.Instance.SelfUserId = 500;
            ItemConfigManager.Instance.Clear();
            ItemConfigManager.Instance.LoadItemConfigs(ItemTable);
            BagManager.Instance.Clear();
            PetDataManager.Instance.Clear();
            GoodsManager.Instance.ClearAll();
            TradeManager.Reset();
        }

        [TearDown]
        public void Shut()
        {
            UserDataManager.Instance.Clear();
            UserDataManager.Instance.SelfUserId = 0;
            ItemConfigManager.Instance.Clear();
            BagManager.Instance.Clear();
            PetDataManager.Instance.Clear();
            GoodsManager.Instance.ClearAll();
            TradeManager.Reset();
        }

        [Test]
        public void MutatedRepliesGiveRecordsOrNothing()
        {
            int pets = 0, listings = 0;
            foreach (string text in SeededMutations.Of(ItemList, "{}[]:,\"\\ 0-9.x_", 1500, 71))
                BagManager.Instance.ParseItemList(JsonUtil.Decode(text), "500");
            Assert.LessOrEqual(BagManager.Instance.Items().Length, 3000);
            foreach (string text in SeededMutations.Of(PetObject, "{}[]:,\"\\ 0-9.x", 1500, 72))
                if (PetDataManager.Instance.ParsePet(JsonUtil.Decode(text), true) != null)
                    pets++;
            foreach (string text in SeededMutations.Of(Listing, "{}[]:,\"\\ 0-9.x", 1500, 73))
                if (TradeManager.Instance.ParseListing(JsonUtil.Decode(text)).ListingId != 0)
                    listings++;
            Assert.Greater(pets, 100);
            Assert.Greater(listings, 100);
        }

        static int Loads(string seed, int randomSeed, Action<string> load)
        {
            int loaded = 0;
            foreach (string text in SeededMutations.Of(seed, "<>/=\" _,#|0-9.x()", 800, randomSeed))
            {
                try
                {
                    load(text);
                    loaded++;
                }
                catch (XmlException)
                {
                }
                catch (FormatException)
                {
                }
                catch (OverflowException)
                {
                }
                catch (ArgumentException)
                {
                    // A row without its key, or a repeated one where the table refuses it.
                }
            }
            return loaded;
        }

        [Test]
        public void MutatedTablesLoadOrRaiseTheirOwnErrors()
        {
            int items = Loads(ItemTable, 81, text => ItemConfigManager.Instance.LoadItemConfigs(text));
            int goods = Loads(GoodsTable, 82, text => GoodsManager.Instance.LoadGoods(text));
            int rates = Loads(RateTable, 83, text => TableConfigManager.Instance.LoadRateTable(text));
            int lists = Loads(ListTable, 84, text => TableConfigManager.Instance.LoadIdListTable(text));
            int maps = Loads(MapTable, 85, text => TableConfigManager.Instance.LoadValueMapTable(text));
            Assert.That(new[] { items, goods, rates, lists, maps }, Has.All.GreaterThan(50), string.Join(" ", items, goods, rates, lists, maps));
        }
    }
}
