// The registries fed by the loopback game server: a test user's reply (wallet,
// 3 pets, 40 items), 10 other users and 45 listings, each compared with the
// peer's own reading of its fixture; a faulty reply gives the defaults and
// raises nothing.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Json;
using NUnit.Framework;
using G = GameProtocolTable;

namespace NorvaEngine.Tests
{
    public class RegistryFeedHandler : ResponseHandlerBase
    {
        public const string Module = "registry-tests";

        public override void OnSuccess(BaseDto record)
        {
            ParamObject p = record.Param;
            UserDataManager users = UserDataManager.Instance;
            if (record.ActionName == "user")
            {
                UserData self = users.ParseUser(p.GetResultObject(G.UserEntryKey), true);
                users.ParseWallet(p, self, false);
                var pets = p.GetResultObject(G.ReplyPetsKey) as ArrayList;
                if (pets != null)
                    foreach (object pet in pets)
                        PetDataManager.Instance.ParsePet(pet, true);
                BagManager.Instance.ParseOwnItems(p);
            }
            else if (record.ActionName == "others")
            {
                var list = p.GetResultObject("users") as ArrayList;
                if (list != null)
                    foreach (object user in list)
                        users.ParseUser(user, true);
            }
            else
                TradeManager.Instance.OnMarketListResponse(p);
        }

        public override void OnError(BaseDto record) { }
    }

    [TestFixture]
    public class RegistryPeerTests
    {
        const int Self = 500;
        GameServerPeer server;
        AppManager manager;
        DateTime savedServerTime;

        [SetUp]
        public void Open()
        {
            savedServerTime = RecordBase.ServerTime;
            server = new GameServerPeer();
            manager = GameWorld.NewManager(server);
            manager.Handlers.Register(RegistryFeedHandler.Module, typeof(RegistryFeedHandler));
            UserDataManager.Instance.Clear();
            UserDataManager.Instance.SelfUserId = Self;
            UserDataManager.Instance.VisitedUserId = Self;
            PetDataManager.Instance.Clear();
            BagManager.Instance.Clear();
            TradeManager.Reset();
            ItemConfigManager.Instance.Clear();
            ItemConfigManager.Instance.LoadItemConfigs("<items><i id=\"10300001\" pages=\"1_2\" days=\"30\"/></items>");
        }

        [TearDown]
        public void Shut()
        {
            GameWorld.Close(manager);
            server.Dispose();
            RecordBase.ServerTime = savedServerTime;
            UserDataManager.Instance.Clear();
            UserDataManager.Instance.SelfUserId = 0;
            UserDataManager.Instance.VisitedUserId = 0;
            PetDataManager.Instance.Clear();
            BagManager.Instance.Clear();
            TradeManager.Reset();
            ItemConfigManager.Instance.Clear();
        }

        // Posts the request and returns the peer's reading once the reply is handled.
        JsonValue Fetch(string action)
        {
            var record = manager.CreateDto<BaseDto>();
            record.ModuleName = RegistryFeedHandler.Module;
            record.ActionName = action;
            bool done = false;
            record.Callback = unused => done = true;
            manager.PostRequest(record);
            string line = null;
            Assert.IsTrue(GameFrames.UntilWithin(() => (line = line ?? server.Take("registry " + action + " ")) != null && done, 20000, manager),
                "no reply to " + action);
            return JsonValue.Parse(line.Substring(("registry " + action + " ").Length));
        }

        static List<int> Ints(JsonValue array)
        {
            var list = new List<int>();
            foreach (JsonValue value in (JsonArray)array)
                list.Add((int)value);
            return list;
        }

        [Test]
        public void TheTestUsersReplyFillsTheRegistries()
        {
            JsonValue reading = Fetch("user");
            UserData self = UserDataManager.Instance.GetSelfUser();
            Assert.AreEqual((int)reading["id"], self.id);
            Assert.AreEqual((string)reading["name"], self.name);
            Assert.AreEqual((int)reading["level"], self.Level);
            Assert.AreEqual((double)reading["x"], self.coordX, 1e-12);
            Assert.AreEqual(new[] { (int)reading["coins"], (int)reading["second"], (int)reading["bonus"] },
                new[] { self.wallet.coins, self.wallet.secondCurrency, self.wallet.bonusCoins });
            var pets = new List<int>(self.pets.Keys);
            pets.Sort();
            CollectionAssert.AreEqual(Ints(reading["pets"]), pets);
            var keys = new List<string>();
            foreach (BagItem item in BagManager.Instance.OwnItems)
                keys.Add(item.key);
            keys.Sort(StringComparer.Ordinal);
            var expected = new List<string>();
            foreach (JsonValue key in (JsonArray)reading["items"])
                expected.Add((string)key);
            CollectionAssert.AreEqual(expected, keys);
            Assert.AreEqual(40, BagManager.Instance.GetItemsByPage(Self.ToString(), 1, 2).Count);
        }

        [Test]
        public void TenOtherUsersAndFortyFiveListings()
        {
            JsonValue others = Fetch("others");
            foreach (KeyValuePair<string, JsonValue> user in (JsonObject)others["levels"])
                Assert.AreEqual((int)user.Value, UserDataManager.Instance.GetUser(int.Parse(user.Key)).Level);
            JsonValue listings = Fetch("listings");
            Dictionary<int, List<DvWrapItemData>> pages = TradeManager.Instance.PagesByKind[1];
            var expected = (JsonArray)listings["pages"];
            Assert.AreEqual(expected.Count, pages.Count);
            for (int page = 0; page < expected.Count; page++)
                CollectionAssert.AreEqual(Ints(expected[page]), pages[page + 1].ConvertAll(l => (int)l.ListingId));
        }

        [TestCase("missing")]
        [TestCase("types")]
        public void AFaultyReplyGivesTheDefaults(string fault)
        {
            server.Command("fault " + fault + " 3");
            foreach (string action in new[] { "user", "others", "listings" })
            {
                var record = manager.CreateDto<BaseDto>();
                record.ModuleName = RegistryFeedHandler.Module;
                record.ActionName = action;
                manager.PostRequest(record);
            }
            Assert.IsTrue(GameFrames.UntilWithin(() => manager.Requests.PendingCount == 0, 20000, manager));
            UserData self = UserDataManager.Instance.GetSelfUser();
            Assert.IsTrue(self == null || self.wallet == null || self.wallet.coins >= 0);
            Assert.AreEqual(0, BagManager.Instance.OwnItems.Count);
            Assert.IsFalse(TradeManager.Instance.PagesByKind.ContainsKey(1) && TradeManager.Instance.PagesByKind[1].Count > 0);
        }
    }
}
