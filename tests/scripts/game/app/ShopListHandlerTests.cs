// The shop-list module's replies: which actions hand the list to the manager,
// which update the own user, and which notice each error code shows.
using System.Collections;
using System.Collections.Generic;
using NUnit.Framework;
using G = GameProtocolTable;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class ShopListHandlerTests
    {
        const string Module = "shoplist-tests";
        AppManager manager;
        IResponseHandler handler;

        [SetUp]
        public void Open()
        {
            manager = GameWorld.NewManager(null);
            manager.Handlers.Register(Module, typeof(ShopListResponseHandler));
            handler = manager.Handlers.GetHandler(Module);
            UserDataManager.Instance.Clear();
            UserDataManager.Instance.SelfUserId = 500;
            ShopListManager.Instance.Clear();
            PopupMsgManager.Instance.Clear();
        }

        [TearDown]
        public void Shut()
        {
            UserDataManager.Instance.Clear();
            UserDataManager.Instance.SelfUserId = 0;
            ShopListManager.Instance.Clear();
            GameWorld.Close(manager);
        }

        static Hashtable Entry(int id, string name) { return new Hashtable { { G.ShopEntryIdKey, id.ToString() }, { "n", name } }; }

        static ShopListDto Reply(string action, string status, int detail, params Hashtable[] entries)
        {
            var record = new ShopListDto { ModuleName = Module, ActionName = action, Param = new ParamObject() };
            record.Param.SetResult(G.StatusKey, status);
            record.Param.SetResult(G.DetailKey, detail);
            record.Param.SetResult(G.ShopListKey, new ArrayList(entries));
            record.Param.SetResult(G.ShopLimitKey, "7");
            record.Param.SetResult(G.UserEntryKey, new Hashtable { { G.UserIdKey, "500" }, { G.UserKindKey, "2" } });
            return record;
        }

        // action, list applied to the current shop, own user updated.
        public static readonly object[] SuccessCases = {
            new object[] { G.C3, true, false }, new object[] { G.C4, true, true }, new object[] { G.C9, true, true },
            new object[] { G.C8, true, false }, new object[] { G.C6, true, false }, new object[] { G.C7, true, false },
            new object[] { G.C14, true, false }, new object[] { G.C21, true, false }, new object[] { G.C22, false, true },
            new object[] { G.C23, false, true }, new object[] { G.C24, true, false }, new object[] { G.C27, true, false },
            new object[] { G.C28, true, true }, new object[] { G.C32, true, false }, new object[] { G.C5, false, false },
            new object[] { G.C33, false, false }, new object[] { "zz", false, false },
        };

        [TestCaseSource("SuccessCases")]
        public void EachActionAppliesTheListOrTheUserAsItsCaseSays(string action, bool applied, bool userUpdated)
        {
            handler.HandleResponse(Reply(action, G.SuccessStatus, 0, Entry(2, "b")));
            ShopListDto shop = ShopListManager.Instance.GetCurrentShop();
            Assert.AreEqual(applied, shop != null);
            Assert.AreEqual(applied ? 1 : 0, ShopListManager.Instance.Refreshes);
            if (applied)
                Assert.AreEqual(7, shop.limit);
            Assert.AreEqual(userUpdated, UserDataManager.Instance.GetSelfUser() != null);
            Assert.AreEqual(0, ShopListManager.Instance.Entries.Count);
            Assert.IsNull(PopupMsgManager.Instance.Last);
        }

        [Test]
        public void MergedEntriesReplaceTheirIdAndKeepTheIdsInOrder()
        {
            handler.HandleResponse(Reply(G.C1, G.SuccessStatus, 0, Entry(5, "e"), Entry(2, "b")));
            handler.HandleResponse(Reply(G.C1, G.SuccessStatus, 0, Entry(2, "B"), Entry(3, "c")));
            var names = new ArrayList();
            foreach (Hashtable entry in ShopListManager.Instance.Entries)
                names.Add(entry["n"]);
            CollectionAssert.AreEqual(new[] { "B", "c", "e" }, names);
        }

        [Test]
        public void AnAttachedListLandsInTheRecordOnly()
        {
            ShopListDto record = Reply(G.C2, G.SuccessStatus, 0, Entry(1, "a"), Entry(4, "d"));
            handler.HandleResponse(record);
            Assert.AreEqual(2, record.list.Count);
            Assert.IsNull(ShopListManager.Instance.GetCurrentShop());
        }

        [Test]
        public void AReplyWithoutAListAppliesNothing()
        {
            var record = new ShopListDto { ModuleName = Module, ActionName = G.C3, Param = new ParamObject() };
            record.Param.SetResult(G.StatusKey, G.SuccessStatus);
            handler.HandleResponse(record);
            Assert.IsNull(ShopListManager.Instance.GetCurrentShop());
        }

        [TestCase(110, true)]
        [TestCase(0, false)]
        public void TheLimitReplyShowsItsNoticeOnlyForCode110(int code, bool shown)
        {
            handler.HandleResponse(Reply(G.C24, G.SuccessStatus, code, Entry(1, "a")));
            Assert.IsNotNull(ShopListManager.Instance.GetCurrentShop());
            if (shown)
                Assert.AreEqual(LocalizedText.LookupText("MiniGames.0743"), PopupMsgManager.Instance.Last.Text);
            else
                Assert.IsNull(PopupMsgManager.Instance.Last);
        }

        // result code, the text key shown.
        public static readonly object[] ErrorCases = {
            new object[] { 101, "MainUI.0539" }, new object[] { 102, "MainUI.0537" }, new object[] { 103, "ShowTime.0573" },
            new object[] { 104, "ShowTime.0599" }, new object[] { 106, "ShowTime.0607" }, new object[] { 107, "PetBirth.0670" },
            new object[] { 108, "PetBirth.0671" }, new object[] { 10008, "PetBirth.0672" },
            new object[] { int.Parse(G.C34), "PetBirth.0672" }, new object[] { 105, "ShowTime.0600" }, new object[] { 0, "ShowTime.0600" },
        };

        [TestCaseSource("ErrorCases")]
        public void EachErrorCodeShowsItsNoticeAfterTheWarning(int code, string key)
        {
            List<ScriptLog.Line> lines = GameWorld.LoggedFully(() => handler.HandleResponse(Reply(G.C3, G.ErrorStatus, code)));
            Assert.IsTrue(GameWorld.Contains(lines, LogType.Warning, G.ShopLimitKey), "the base's warning line");
            Assert.AreEqual(LocalizedText.LookupText(key), PopupMsgManager.Instance.Last.Text);
            Assert.IsNull(ShopListManager.Instance.GetCurrentShop(), "an error applies no list");
        }

        [Test]
        public void TheLimitErrorFillsInTheCurrentShopsLimit()
        {
            handler.HandleResponse(Reply(G.C3, G.SuccessStatus, 0, Entry(1, "a")));
            handler.HandleResponse(Reply(G.C3, G.ErrorStatus, 109));
            Assert.AreEqual(string.Format(LocalizedText.LookupText("PetBirth.0621"), 7), PopupMsgManager.Instance.Last.Text);
        }

        [Test]
        public void TheLimitErrorWithoutACurrentShopShowsALimitOfZero()
        {
            handler.HandleResponse(Reply(G.C3, G.ErrorStatus, 109));
            Assert.AreEqual(string.Format(LocalizedText.LookupText("PetBirth.0621"), 0), PopupMsgManager.Instance.Last.Text);
        }
    }
}
