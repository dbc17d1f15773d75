// The activity-state, table-data and mini-game modules' replies: which state each
// updates, the progress the stage's entering reports, the busy notices and the
// mini-game operation each code reaches.
using System.Collections;
using System.Collections.Generic;
using NUnit.Framework;
using G = GameProtocolTable;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class ActivityHandlerTests
    {
        AppManager manager;

        [SetUp]
        public void Open()
        {
            manager = GameWorld.NewManager(null);
            Register("event", typeof(EventStateResponseHandler));
            Register("stage", typeof(StageStateResponseHandler));
            Register("play", typeof(PlayStateResponseHandler));
            Register("table", typeof(TableDataResponseHandler));
            Register("minigame", typeof(MiniGameResponseHandler));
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
            EventStateManager.Instance.Clear();
            StageStateManager.Instance.Clear();
            PlayStateManager.Instance.Clear();
            TableDataManager.Instance.Clear();
            MiniGamePlayManager.Instance.Clear();
            TaskManager.Instance.Clear();
            BagManager.Instance.Clear();
            PopupMsgManager.Instance.Clear();
        }

        void Register(string module, System.Type type) { manager.Handlers.Register(module + "-tests", type); }

        void Deliver(BaseDto record) { manager.Handlers.GetHandler(record.ModuleName).HandleResponse(record); }

        static T Reply<T>(string module, string action, string status, int detail, int activity) where T : BaseDto, new()
        {
            var record = new T { ModuleName = module + "-tests", ActionName = action, Param = new ParamObject() };
            record.Param.SetResult(G.StatusKey, status);
            record.Param.SetResult(G.DetailKey, detail);
            record.Param.SetResult(G.ActivityTableKey, new Hashtable {
                { G.ActivityIdKey, activity.ToString() }, { G.ActivityStatusKey, "3" },
                { G.ActivityEntriesKey, new ArrayList { "a", "b" } } });
            record.Param.SetResult(G.ItemListKey, new ArrayList { new Hashtable { { G.ItemIdKey, "i7" } }, "not an item" });
            return record;
        }

        // action, the tasks' reported events.
        public static readonly object[] StageCases = {
            new object[] { G.C2, new[] { 55 } }, new object[] { G.C1, new int[0] }, new object[] { G.C5, new int[0] },
            new object[] { G.C3, new int[0] }, new object[] { G.C9, new int[0] }, new object[] { G.C8, new int[0] },
        };

        [TestCaseSource("StageCases")]
        public void EveryStageReplyUpdatesTheStateAndOnlyEnteringCounts(string action, int[] events)
        {
            Deliver(Reply<StageStateDto>("stage", action, G.SuccessStatus, 0, 4));
            ActivityState state = StageStateManager.Instance.GetState(4);
            Assert.AreEqual(3, state.status);
            CollectionAssert.AreEqual(new[] { "a", "b" }, state.entries);
            Assert.AreEqual(1, BagManager.Instance.Items().Length, "the one item object joins the own bag");
            Assert.AreEqual("500", BagManager.Instance.Items()[0].ownerIdText);
            CollectionAssert.AreEqual(events, TaskManager.Instance.Reported());
        }

        [Test]
        public void ARecordOfAnotherKindChangesNoState()
        {
            Deliver(Reply<BaseDto>("stage", G.C2, G.SuccessStatus, 0, 4));
            Deliver(Reply<BaseDto>("event", G.C1, G.SuccessStatus, 0, 4));
            Deliver(Reply<BaseDto>("play", G.C1, G.SuccessStatus, 0, 4));
            Deliver(Reply<BaseDto>("table", G.C1, G.SuccessStatus, 0, 4));
            Assert.IsNull(StageStateManager.Instance.GetState(4));
            Assert.IsNull(EventStateManager.Instance.GetState(4));
            Assert.IsNull(PlayStateManager.Instance.GetState(4));
            Assert.AreEqual(0, BagManager.Instance.Items().Length);
        }

        [Test]
        public void UnknownActionsChangeNothing()
        {
            foreach (string module in new[] { "stage", "event", "play" })
                Deliver(Reply<StageStateDto>(module, "zz", G.SuccessStatus, 0, 4));
            Deliver(Reply<PlayStateDto>("play", "zz", G.SuccessStatus, 0, 4));
            Assert.IsNull(StageStateManager.Instance.GetState(4));
            Assert.IsNull(PlayStateManager.Instance.GetState(4));
            CollectionAssert.IsEmpty(TaskManager.Instance.Reported());
        }

        [Test]
        public void EventAndPlayRepliesUpdateTheirStates()
        {
            Deliver(Reply<EventStateDto>("event", G.C1, G.SuccessStatus, 0, 8));
            Assert.AreEqual(3, EventStateManager.Instance.GetState(8).status);
            Deliver(Reply<PlayStateDto>("play", G.C4, G.SuccessStatus, 0, 9));
            Assert.AreEqual(3, PlayStateManager.Instance.GetState(9).secondValue);
            Deliver(Reply<PlayStateDto>("play", G.C5, G.SuccessStatus, 0, 9));
            Assert.AreEqual(0, PlayStateManager.Instance.GetState(9).secondValue);
        }

        [Test]
        public void ATableDataReplyLoadsItsTable()
        {
            TableDataDto record = Reply<TableDataDto>("table", G.C1, G.SuccessStatus, 0, 0);
            record.Param.SetResult(G.TableDataNameKey, "pets");
            record.Param.SetResult(G.TableDataRowsKey, new ArrayList { "r1", "r2" });
            Deliver(record);
            CollectionAssert.AreEqual(new[] { "r1", "r2" }, TableDataManager.Instance.GetTable("pets"));
        }

        // module, action, result code, busy notice shown.
        public static readonly object[] ErrorCases = {
            new object[] { "stage", G.C2, int.Parse(G.C35), true }, new object[] { "stage", G.C2, 7, false },
            new object[] { "stage", G.C1, int.Parse(G.C35), false }, new object[] { "play", G.C2, int.Parse(G.C35), true },
            new object[] { "play", G.C2, 7, false }, new object[] { "play", G.C4, int.Parse(G.C35), false },
        };

        [TestCaseSource("ErrorCases")]
        public void OnlyTheBusyEnteringErrorShowsItsNoticeAfterTheWarning(string module, string action, int code, bool shown)
        {
            List<ScriptLog.Line> lines = GameWorld.LoggedFully(() => Deliver(Reply<PlayStateDto>(module, action, G.ErrorStatus, code, 4)));
            Assert.IsTrue(GameWorld.Contains(lines, LogType.Warning, G.ActivityTableKey), "the base's warning line");
            if (shown)
                Assert.AreEqual(LocalizedText.LookupText("MainUI.0525"), PopupMsgManager.Instance.Last.Text);
            else
                Assert.IsNull(PopupMsgManager.Instance.Last);
            Assert.IsNull(PlayStateManager.Instance.GetState(4), "an error applies no state");
        }

        public static readonly string[] MiniGameCodes = {
            G.C15, G.C16, G.C25, G.C26, G.C36, G.C37, G.C38, G.C39, G.C40, G.C41, G.C42, G.C43, G.C44, G.C45,
        };

        [TestCaseSource("MiniGameCodes")]
        public void EachMiniGameReplyReachesTheOperationOfItsCode(string code)
        {
            BaseDto record = Reply<BaseDto>("minigame", code, G.SuccessStatus, 0, 1);
            List<ScriptLog.Line> lines = GameWorld.LoggedFully(() => Deliver(record));
            Assert.AreSame(record.Param, MiniGamePlayManager.Instance.LastReply(code));
            Assert.IsTrue(GameWorld.Contains(lines, LogType.Warning, "mini-game reply " + code + " "));
            foreach (string other in MiniGameCodes)
                if (other != code)
                    Assert.IsNull(MiniGamePlayManager.Instance.LastReply(other), other);
        }

        [Test]
        public void MiniGameErrorsAreSilent()
        {
            List<ScriptLog.Line> lines = GameWorld.LoggedFully(() => Deliver(Reply<BaseDto>("minigame", G.C15, G.ErrorStatus, 3, 1)));
            Assert.IsFalse(lines.Exists(line => line.type == LogType.Warning));
            Assert.IsNull(MiniGamePlayManager.Instance.LastReply(G.C15));
        }
    }
}
