// The relation, user-card, trade and purchase modules' replies.
using System;
using System.Collections;
using NUnit.Framework;
using G = GameProtocolTable;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class SocialHandlerTests : HandlerFixture
    {
        protected override void Register(ResponseHandlerRegistry handlers)
        {
            handlers.Register("relation-tests", typeof(RelationResponseHandler));
            handlers.Register("card-tests", typeof(UserCardResponseHandler));
            handlers.Register("trade-tests", typeof(TradeResponseHandler));
            handlers.Register("purchase-tests", typeof(PurchaseResponseHandler));
        }

        protected override void ClearModules()
        {
            RelationManager.Instance.Clear();
            UserCardManager.Instance.Clear();
            TradeManager.Instance.Clear();
            PurchaseManager.Instance.Clear();
            ToastTip.Shown.Clear();
            WaitingWindow.Visible = true;
        }

        static Hashtable User(int id) { return new Hashtable { { G.UserIdKey, id }, { G.UserNameKey, "u" + id } }; }

        [Test]
        public void EveryRelationReplyEndsWithTheRebuildAndARequestCountsForTheTasks()
        {
            Deliver(Replies.Make<BaseDto>("relation-tests", "unknown", G.SuccessStatus, 0));
            Deliver(Replies.Make<BaseDto>("relation-tests", null, G.SuccessStatus, 0));
            Assert.AreEqual(2, RelationManager.Instance.Refreshes);

            Deliver(Replies.Make<BaseDto>("relation-tests", G.C2, G.SuccessStatus, 0, G.TargetUserKey, 8));
            CollectionAssert.AreEqual(new[] { 8 }, RelationManager.Instance.PendingIds);
            CollectionAssert.AreEqual(new[] { 61 }, TaskManager.Instance.Reported());
            Deliver(Replies.Make<BaseDto>("relation-tests", G.C4, G.SuccessStatus, 0, G.TargetUserKey, 8));
            Assert.IsTrue(RelationManager.Instance.HasRelation1(8));
            Assert.AreEqual(0, RelationManager.Instance.PendingIds.Count);
            Deliver(Replies.Make<BaseDto>("relation-tests", G.C5, G.SuccessStatus, 0, G.TargetUserKey, 8));
            Assert.IsFalse(RelationManager.Instance.HasRelation1(8));
            Assert.AreEqual(5, RelationManager.Instance.Refreshes);
        }

        [Test]
        public void RelationListsAreFilledFromTheirTables()
        {
            Deliver(Replies.Make<BaseDto>("relation-tests", G.C1, G.SuccessStatus, 0, G.RelationUsersKey,
                new Hashtable { { "a", User(3) }, { "b", "not a user" } }));
            CollectionAssert.AreEqual(new[] { 3 }, RelationManager.Instance.RelationIds);
            Deliver(Replies.Make<BaseDto>("relation-tests", G.C9, G.SuccessStatus, 0, G.RelationEntriesKey,
                new Hashtable { { "a", new Hashtable { { G.UserEntryKey, User(4) } } } }));
            CollectionAssert.AreEqual(new[] { 4 }, RelationManager.Instance.SecondIds);
        }

        static Hashtable Listed(int user, int pet, string time)
        {
            var entry = new Hashtable { { G.UserEntryKey, User(user) }, { G.PetEntryKey, new Hashtable { { G.PetIdKey, pet.ToString() } } } };
            if (time != null)
                entry[G.RecentTimeKey] = time;
            return entry;
        }

        [Test]
        public void RecentUsersOlderThanThreeDaysAndTheOwnUserAreLeftOut()
        {
            DateTime now = CommonUtil.LocalClock();
            // The texts carry whole seconds; the edge is taken a second inside and outside.
            string inside = now.AddDays(-3).AddSeconds(2).ToString();
            string outside = now.AddDays(-3).AddSeconds(-2).ToString();
            Deliver(Replies.Make<BaseDto>("card-tests", G.C2, G.SuccessStatus, 0,
                G.RecentUsersKey, new Hashtable { { "a", Listed(1, 10, inside) }, { "b", Listed(2, 20, outside) }, { "c", Listed(500, 30, inside) },
                    { "d", Listed(3, 40, "no date") } },
                G.UserEntryKey, new Hashtable { { "a", Listed(4, 50, null) }, { "b", Listed(500, 60, null) } }));
            UserCardManager cards = UserCardManager.Instance;
            CollectionAssert.AreEquivalent(new[] { 1, 3 }, cards.RecentUsers.ConvertAll(user => user.id));
            Assert.AreEqual(1, cards.Users.Count);
            UserData listed = cards.Users[0];
            Assert.AreEqual(4, listed.id);
            Assert.AreEqual(50, listed.currentPetId);
            Assert.AreEqual(100, listed.GetPet(50).attribute);
        }

        [Test]
        public void ACardIsReadAndShownAndAnUnsentRequestHidesTheBusyIndicator()
        {
            Deliver(Replies.Make<BaseDto>("card-tests", G.C1, G.SuccessStatus, 0, G.UserCardKey, new Hashtable { { "k", 3 } }));
            Assert.AreEqual(3, UserCardManager.Instance.ShownCard["k"]);
            Deliver(Replies.Make<BaseDto>("card-tests", G.C1, G.SendFailedStatus, 0));
            Assert.IsFalse(WaitingWindow.Visible);
            Assert.AreEqual(1, UserCardManager.Instance.Resets);
        }

        // action, trade operation.
        public static readonly object[] TradeCases = {
            new object[] { G.C1, "list" }, new object[] { G.C2, "offer" }, new object[] { G.C4, "buy" }, new object[] { G.C5, "cancel" },
            new object[] { G.C3, "sell" }, new object[] { G.C9, "result" }, new object[] { G.C8, null },
        };

        [TestCaseSource("TradeCases")]
        public void EachTradeActionReachesTheTradeState(string action, string operation)
        {
            Deliver(Replies.Make<BaseDto>("trade-tests", action, G.SuccessStatus, 0));
            CollectionAssert.AreEqual(operation == null ? new string[0] : new[] { operation }, TradeManager.Instance.Calls());
        }

        // error code, the text key of its toast (null: none).
        public static readonly object[] TradeErrorCases = {
            new object[] { G.C46, "TRADE.1057" }, new object[] { G.C47, "TRADE.1056" }, new object[] { G.C1, "TRADE.1060" },
            new object[] { G.C2, "TRADE.1061" }, new object[] { G.C4, "TRADE.1062" }, new object[] { G.C5, "TRADE.1063" },
            new object[] { G.C3, "TRADE.1064" }, new object[] { "77", null }, new object[] { null, null },
        };

        [TestCaseSource("TradeErrorCases")]
        public void ATradeRefusalShowsTheTextOfItsCode(string code, string key)
        {
            var table = "<texts>";
            foreach (string number in new[] { "1056", "1057", "1060", "1061", "1062", "1063", "1064" })
                table += "<t key=\"TRADE." + number + "\" text=\"trade " + number + "\"/>";
            LocalizedText.ParseTable(table + "</texts>");
            var record = Replies.Make<BaseDto>("trade-tests", G.C1, G.ErrorStatus, 0);
            record.Param.SetResult(G.DetailKey, code);
            Deliver(record);
            CollectionAssert.AreEqual(key == null ? new string[0] : new[] { LocalizedText.LookupText(key) }, ToastTip.Shown);
            if (key != null)
                StringAssert.StartsWith("trade ", ToastTip.Shown[0]);
        }

        static Hashtable Wallet(int coins) { return new Hashtable { { G.UserIdKey, 500 }, { G.UserLevelKey, coins } }; }

        // action, items bought, own user updated, purchase state kept, pet
        // registered (the bought pet of c8 is parsed detached, so never).
        public static readonly object[] PurchaseCases = {
            new object[] { G.C1, 1, true, false, false }, new object[] { G.C3, 1, true, false, false },
            new object[] { G.C2, 0, false, true, false }, new object[] { G.C7, 0, false, true, false },
            new object[] { G.C5, 0, false, false, false }, new object[] { G.C4, 1, false, false, false },
            new object[] { G.C9, 0, true, false, false }, new object[] { G.C8, 0, true, false, false },
        };

        [TestCaseSource("PurchaseCases")]
        public void EachPurchaseActionChangesItsParts(string action, int items, bool user, bool state, bool pet)
        {
            Deliver(Replies.Make<BaseDto>("purchase-tests", action, G.SuccessStatus, 0,
                G.ItemListKey, new ArrayList { new Hashtable { { G.ItemIdKey, "i1" } } }, G.UserEntryKey, Wallet(4),
                G.PurchaseStateKey, new Hashtable { { "s", 1 } }, G.PetEntryKey, new Hashtable { { G.PetIdKey, "77" } }));
            Assert.AreEqual(items, BagManager.Instance.Items().Length);
            Assert.AreEqual(user, UserDataManager.Instance.GetSelfUser() != null);
            Assert.AreEqual(state, PurchaseManager.Instance.State != null);
            Assert.AreEqual(pet, PetDataManager.Instance.GetPet(77) != null);
        }
    }
}
