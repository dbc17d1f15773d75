// The catalogue, catalogue-panel and item-group modules' replies: what each
// action loads, the panel's progress event and failed loads, silent errors.
using System.Collections;
using System.Collections.Generic;
using NUnit.Framework;
using G = GameProtocolTable;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class CatalogHandlerTests
    {
        AppManager manager;

        [SetUp]
        public void Open()
        {
            manager = GameWorld.NewManager(null);
            manager.Handlers.Register("catalog-tests", typeof(CatalogResponseHandler));
            manager.Handlers.Register("panel-tests", typeof(CatalogPanelResponseHandler));
            manager.Handlers.Register("group-tests", typeof(ItemGroupResponseHandler));
            manager.Handlers.Register("grouppush-tests", typeof(ItemGroupPushResponseHandler));
            UserDataManager.Instance.SelfUserId = 500;
            ClearManagers();
            TestItems.Configure("i1", "i7", "a", "b", "c", "x", "bed", "bed0", "bed1", "bed2", "old", "2A100005");
        }

        [TearDown]
        public void Shut()
        {
            ClearManagers();
            UserDataManager.Instance.SelfUserId = 0;
            GameWorld.Close(manager);
        }

        static void ClearManagers()
        {
            ItemCatalogManager.Instance.Clear();
            CatalogPanelManager.Instance.Clear();
            ItemGroupManager.Instance.Clear();
            BagManager.Instance.Clear();
            TaskManager.Instance.Clear();
        }

        void Deliver(BaseDto record) { manager.Handlers.GetHandler(record.ModuleName).HandleResponse(record); }

        static BaseDto Reply(string module, string action, string status, params string[] catalogIds)
        {
            var record = new BaseDto { ModuleName = module + "-tests", ActionName = action, Param = new ParamObject() };
            record.Param.SetResult(G.StatusKey, status);
            var list = new ArrayList();
            foreach (string id in catalogIds)
                list.Add(new Hashtable { { G.CatalogEntryIdKey, id } });
            record.Param.SetResult(G.CatalogListKey, list);
            record.Param.SetResult(G.ItemListKey, new ArrayList { new Hashtable { { G.ItemIdKey, "i1" } } });
            record.Param.SetResult(G.ItemGroupKey, new Hashtable { { G.ItemGroupIdKey, "g1" }, { "n", "new" } });
            record.Param.SetResult(G.CatalogPanelKey, new Hashtable { { "p", "1" } });
            return record;
        }

        [Test]
        public void CatalogueRepliesLoadReloadAndShowItems()
        {
            Deliver(Reply("catalog", G.C1, G.SuccessStatus, "a"));
            Deliver(Reply("catalog", G.C1, G.SuccessStatus, "b"));
            Assert.IsNotNull(ItemCatalogManager.Instance.GetEntry("a"));
            Deliver(Reply("catalog", G.C2, G.SuccessStatus, "c"));
            Assert.IsNull(ItemCatalogManager.Instance.GetEntry("a"), "a reload starts afresh");
            Assert.IsNotNull(ItemCatalogManager.Instance.GetEntry("c"));
            Assert.AreEqual(0, BagManager.Instance.Items().Length);
            Deliver(Reply("catalog", G.C4, G.SuccessStatus, "d"));
            Assert.IsNotNull(ItemCatalogManager.Instance.GetEntry("d"));
            Assert.AreEqual("500", BagManager.Instance.Items()[0].ownerIdText);
        }

        // action, the panel part it updates (null: the progress report).
        public static readonly object[] PanelCases = {
            new object[] { G.C1, "list" }, new object[] { G.C4, "entry" }, new object[] { G.C5, "update" },
            new object[] { G.C3, "sections" }, new object[] { G.C2, null },
        };

        [TestCaseSource("PanelCases")]
        public void EachPanelReplyUpdatesItsPart(string action, string part)
        {
            Deliver(Reply("panel", action, G.SuccessStatus));
            foreach (string each in new[] { "list", "entry", "update", "sections" })
                Assert.AreEqual(each == part, CatalogPanelManager.Instance.GetPart(each) != null, each);
            CollectionAssert.AreEqual(part == null ? new[] { 56 } : new int[0], TaskManager.Instance.Reported());
        }

        [TestCase(G.C2, true)]
        [TestCase(G.C1, false)]
        [TestCase("zz", false)]
        public void OnlyAFailedProgressReportIsRemembered(string action, bool failed)
        {
            Deliver(Reply("panel", action, G.ErrorStatus));
            Assert.AreEqual(failed, CatalogPanelManager.Instance.LastLoadFailed);
        }

        [Test]
        public void AChangedGroupBringsItsItemsAndUpdatesTheHeldGroup()
        {
            var pushed = Reply("grouppush", G.C1, G.SuccessStatus);
            pushed.Param.SetResult(G.ItemGroupKey, new ArrayList {
                new Hashtable { { G.ItemGroupIdKey, "g1" }, { "n", "old" }, { "k", "kept" } }, "not a group" });
            Deliver(pushed);
            Assert.AreEqual("old", ItemGroupManager.Instance.GetGroup("g1")["n"]);
            Deliver(Reply("group", G.C1, G.SuccessStatus));
            Deliver(Reply("group", G.C4, G.SuccessStatus));
            Assert.AreEqual("old", ItemGroupManager.Instance.GetGroup("g1")["n"], "the other actions do nothing");
            Deliver(Reply("group", G.C2, G.SuccessStatus));
            Hashtable group = ItemGroupManager.Instance.GetGroup("g1");
            Assert.AreEqual("new", group["n"]);
            Assert.AreEqual("kept", group["k"]);
            Assert.AreEqual(1, BagManager.Instance.Items().Length);
        }

        [Test]
        public void CatalogueAndGroupErrorsWriteNoLine()
        {
            List<ScriptLog.Line> lines = GameWorld.LoggedFully(() =>
            {
                Deliver(Reply("catalog", G.C1, G.ErrorStatus, "a"));
                Deliver(Reply("group", G.C2, G.ErrorStatus));
            });
            Assert.IsFalse(lines.Exists(line => line.type == LogType.Warning));
            Assert.IsNull(ItemCatalogManager.Instance.GetEntry("a"));
            Assert.IsNull(ItemGroupManager.Instance.GetGroup("g1"));
        }
    }
}
