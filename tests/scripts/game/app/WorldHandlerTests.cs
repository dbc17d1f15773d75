// The world module's replies, the notice actions it hands on, the pushed modules,
// and the race, object-position and task modules.
using System;
using System.Collections;
using NUnit.Framework;
using G = GameProtocolTable;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class WorldHandlerTests : HandlerFixture
    {
        const string World = "world-tests";

        protected override void Register(ResponseHandlerRegistry handlers)
        {
            handlers.Register(World, typeof(WorldResponseHandler));
            handlers.Register(G.M19, typeof(NoticePushResponseHandler));
            handlers.Register("push-tests", typeof(StatePushResponseHandler));
            handlers.Register("race-tests", typeof(RaceResponseHandler));
            handlers.Register("pos-tests", typeof(ObjectPositionResponseHandler));
            handlers.Register("task-tests", typeof(TaskResponseHandler));
        }

        protected override void ClearModules()
        {
            PopupMsgManager.Instance.Clear();
            ToastTip.Shown.Clear();
            MiniGameManager.Instance.Clear();
            RaceStateManager.Instance.Clear();
            SceneInteraction.Instance.Clear();
            AvatarAssembler.Instance.Clear();
            SharedStateManager.Instance.Clear();
            RelationManager.Instance.Clear();
            ObjectPositionStore.Instance.Clear();
            LocalRecordCache.Instance.Records.Clear();
            ActionConfigTable.Applied.Clear();
        }

        static Hashtable User(int id) { return new Hashtable { { G.UserIdKey, id }, { G.UserNameKey, "u" + id } }; }

        static Hashtable Pet(int id, int owner)
        {
            return new Hashtable { { G.PetIdKey, id.ToString() }, { G.PetOwnerKey, owner.ToString() }, { G.PetCounterKey, "3" } };
        }

        // action, the managers' calls after the reply ("ledger:operation").
        public static readonly object[] ManagerCases = {
            new object[] { G.C4, "mini:world a" }, new object[] { G.C22, "mini:world a" }, new object[] { G.C21, "mini:world b" },
            new object[] { G.C24, "mini:world b" }, new object[] { G.C19, "scene:world" }, new object[] { G.C27, "avatar:reply" },
            new object[] { G.C15, "" }, new object[] { G.C25, "" }, new object[] { "unknown", "" },
        };

        [TestCaseSource("ManagerCases")]
        public void EachWorldActionReachesItsManager(string action, string expected)
        {
            Deliver(Replies.Make<BaseDto>(World, action, G.SuccessStatus, 0));
            string calls = Join("mini", MiniGameManager.Instance) + Join("scene", SceneInteraction.Instance) + Join("avatar", AvatarAssembler.Instance);
            Assert.AreEqual(expected, calls);
        }

        static string Join(string name, ReplyLedger ledger)
        {
            string joined = "";
            foreach (string call in ledger.Calls())
                joined += name + ":" + call;
            return joined;
        }

        [Test]
        public void TheRaceStateTakesTheSharedActionOnlyWhileARaceIsOn()
        {
            Deliver(Replies.Make<BaseDto>(World, G.C20, G.SuccessStatus, 0));
            Assert.AreEqual(0, RaceStateManager.Instance.Calls().Length, "no race: the stage takes it");
            RaceStateManager.Instance.Active = true;
            Deliver(Replies.Make<BaseDto>(World, G.C20, G.SuccessStatus, 0));
            CollectionAssert.AreEqual(new[] { "world" }, RaceStateManager.Instance.Calls());
        }

        [Test]
        public void ATakenEntryMovesToTheOwnUserForTwelveHours()
        {
            UserDataManager users = UserDataManager.Instance;
            users.ParseUser(User(500), true);
            UserData owner = users.ParseUser(User(7), true);
            PetData entry = PetDataManager.Instance.ParsePet(Pet(70, 7), true);
            owner.SetEntry(entry);
            DateTime before = CommonUtil.LocalClock();
            Deliver(Replies.Make<WorldDto>(World, G.C9, G.SuccessStatus, 0).With(7, 70));
            Assert.AreEqual(1, PopupMsgManager.Instance.Shown.Count);
            Assert.AreSame(entry, users.GetSelfUser().GetPet(70));
            Assert.AreEqual(500, entry.holderId);
            Assert.That((entry.holdUntil - before).TotalHours, Is.InRange(11.99, 12.01));

            Deliver(Replies.Make<WorldDto>(World, G.C8, G.SuccessStatus, 0).With(7, 70));
            Assert.AreEqual(0, entry.holderId);
            Assert.IsNull(owner.GetPet(70), "given back, the owner's record drops it");
        }

        [Test]
        public void AnEntryTheOwnerDoesNotHaveOnlyShowsTheNotice()
        {
            UserDataManager.Instance.ParseUser(User(500), true);
            UserDataManager.Instance.ParseUser(User(7), true);
            Deliver(Replies.Make<WorldDto>(World, G.C9, G.SuccessStatus, 0).With(7, 71));
            Assert.AreEqual(1, PopupMsgManager.Instance.Shown.Count);
            Assert.AreEqual(0, UserDataManager.Instance.GetSelfUser().CountEntries(true));
        }

        [Test]
        public void NoticeActionsRunTheNoticeHandlerAndNoWorldCase()
        {
            UserDataManager.Instance.ParseUser(User(500), true);
            Deliver(Replies.Make<BaseDto>(World, G.C13, G.SuccessStatus, 0, G.PetEntryKey, Pet(9, 500),
                G.ItemEntryKey, new Hashtable { { G.ItemIdKey, "i1" }, { G.ItemNumberKey, "1" } }));
            CollectionAssert.AreEqual(new[] { 84, 85, 86 }, TaskManager.Instance.Reported());
            Assert.AreEqual(1, BagManager.Instance.Items().Length);

            // An error of a notice action: the notice hook only, so no busy pop-up.
            Deliver(Replies.Make<BaseDto>(World, G.C12, G.ErrorStatus, CommonUtil.ParseInt(G.NoticeErrorCode)));
            CollectionAssert.AreEqual(new[] { LocalLang.A.Text0057 }, ToastTip.Shown);
            Assert.AreEqual(0, PopupMsgManager.Instance.Shown.Count);
        }

        [Test]
        public void ABusyServerRefusingAPetActionShowsTheBusyNotice()
        {
            int busy = CommonUtil.ParseInt(G.C35);
            Deliver(Replies.Make<BaseDto>(World, G.C2, G.ErrorStatus, busy));
            Deliver(Replies.Make<BaseDto>(World, G.C4, G.ErrorStatus, busy));
            Assert.AreEqual(1, PopupMsgManager.Instance.Shown.Count);
            Assert.AreEqual(LocalLang.MainUI.Text0525, PopupMsgManager.Instance.Last.Text);
        }

        [Test]
        public void TheRefreshSetsTheTargetFromTheLastEditedSource()
        {
            var holder = new GameObject("refresh");
            var second = new GameObject("second");
            try
            {
                var record = Replies.Make<WorldDto>(World, G.C5, G.SuccessStatus, 0);
                record.target = holder.AddComponent<UITextWidget>();
                record.firstSource = holder.AddComponent<UITextInput>();
                record.firstSource.value = "first";
                record.secondSource = second.AddComponent<UITextInput>();
                record.secondSource.value = record.secondSource.defaultText;
                Deliver(record);
                Assert.AreEqual("first", record.target.text, "an unedited second source leaves the first's text");
                record.fallbackText = "fallback";
                record.ActionName = G.C5;
                Deliver(record);
                Assert.AreEqual("fallback", record.target.text);
            }
            finally
            {
                Object.DestroyImmediate(holder);
                Object.DestroyImmediate(second);
            }
        }

        [Test]
        public void AStatePushReachesEveryFeatureAndTheRecordCache()
        {
            var kept = new Hashtable { { G.CachedRecordNameKey, "daily" }, { "v", 1 } };
            Deliver(Replies.Make<BaseDto>("push-tests", G.C2, G.SuccessStatus, 0, G.CachedRecordKey, kept,
                G.RelationUsersKey, new Hashtable { { "a", User(41) } },
                G.ActivityTableKey, new Hashtable { { G.ActivityIdKey, 3 }, { G.ActivityStatusKey, 2 } }));
            Assert.AreEqual(1, SharedStateManager.Instance.Calls().Length);
            Assert.AreEqual(2, StageStateManager.Instance.GetState(3).status);
            CollectionAssert.AreEqual(new[] { 41 }, RelationManager.Instance.RelationIds);
            Assert.AreSame(kept, LocalRecordCache.Instance.Records["daily"]);
            Deliver(Replies.Make<BaseDto>("push-tests", G.C1, G.SuccessStatus, 0));
            Assert.AreEqual(1, SharedStateManager.Instance.Calls().Length, "another action is not a push");
        }

        // action, the race state's operation.
        public static readonly object[] RaceCases = {
            new object[] { G.C1, "c1" }, new object[] { G.C2, "c2" }, new object[] { G.C4, "c4" }, new object[] { G.C5, "c5" },
            new object[] { G.C3, "c3" },
        };

        [TestCaseSource("RaceCases")]
        public void EachRaceActionReachesTheRaceState(string action, string operation)
        {
            var record = Replies.Make<BaseDto>("race-tests", action, G.SuccessStatus, 0);
            Deliver(record);
            CollectionAssert.AreEqual(new[] { operation }, RaceStateManager.Instance.Calls());
            Assert.AreSame(record.Param, RaceStateManager.Instance.LastArgument(operation));
        }

        static Hashtable Position(int id, float x) { return new Hashtable { { G.PositionObjectKey, id }, { G.PositionXKey, x }, { G.PositionYKey, 2f }, { G.PositionZKey, 3f } }; }

        [Test]
        public void PositionsAreKeptPerUserAndOneLandsInTheRecord()
        {
            var all = Replies.Make<ObjectPositionDto>("pos-tests", G.C1, G.SuccessStatus, 0, G.PositionsKey,
                new Hashtable { { "a", Position(1, 10f) }, { "b", Position(2, 20f) }, { "c", "no entry" } });
            all.userId = 9;
            Deliver(all);
            Assert.AreEqual(20f, ObjectPositionStore.Instance.Get(9, 2).x);

            var one = Replies.Make<ObjectPositionDto>("pos-tests", G.C4, G.SuccessStatus, 0, G.PositionsKey, Position(2, 25f));
            one.userId = 9;
            Deliver(one);
            Assert.AreEqual(25f, ObjectPositionStore.Instance.Get(9, 2).x);
            Assert.AreSame(ObjectPositionStore.Instance.Get(9, 2), one.position);

            var none = Replies.Make<ObjectPositionDto>("pos-tests", G.C4, G.SuccessStatus, 0);
            none.userId = 9;
            Deliver(none);
            Assert.IsNull(none.position);
            Assert.AreEqual(25f, ObjectPositionStore.Instance.Get(9, 2).x);
        }

        [Test]
        public void ARefusedPositionSaveShowsItsNotice()
        {
            Deliver(Replies.Make<ObjectPositionDto>("pos-tests", G.C1, G.ErrorStatus, 0));
            Assert.AreEqual(0, PopupMsgManager.Instance.Shown.Count);
            Deliver(Replies.Make<ObjectPositionDto>("pos-tests", G.C2, G.ErrorStatus, 0));
            Assert.AreEqual(LocalLang.Street.Text0363, PopupMsgManager.Instance.Last.Text);
        }

        // finished-id text, whether the reward action runs.
        public static readonly object[] RewardCases = {
            new object[] { "100021", true }, new object[] { "5,1000213", true }, new object[] { "10002", false }, new object[] { "", false },
        };

        [TestCaseSource("RewardCases")]
        public void TheRewardTaskIsFoundAsText(string finished, bool runs)
        {
            ActionConfigTable.EntryNumber = 4;
            Deliver(Replies.Make<TaskDto>("task-tests", G.C4, G.SuccessStatus, 0, G.TaskFinishedKey, finished));
            CollectionAssert.AreEqual(runs ? new[] { 4 } : new int[0], ActionConfigTable.Applied);
            Deliver(Replies.Make<TaskDto>("task-tests", G.C1, G.SuccessStatus, 0, G.TaskFinishedKey, "100021"));
            Assert.AreEqual(runs ? 1 : 0, ActionConfigTable.Applied.Count, "only the finish action runs it");
        }
    }

    static class WorldRecords
    {
        public static WorldDto With(this WorldDto record, int owner, int entry)
        {
            record.ownerId = owner;
            record.entryId = entry;
            return record;
        }
    }
}
