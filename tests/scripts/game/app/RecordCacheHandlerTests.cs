// The record-cache module's replies: kept records, changes laid over them, the
// saving's progress event and the busy notice.
using System.Collections;
using NUnit.Framework;
using G = GameProtocolTable;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class RecordCacheHandlerTests
    {
        const string Module = "recordcache-tests";
        AppManager manager;

        [SetUp]
        public void Open()
        {
            manager = GameWorld.NewManager(null);
            manager.Handlers.Register(Module, typeof(RecordCacheResponseHandler));
            LocalRecordCache.Instance.Records.Clear();
            TaskManager.Instance.Clear();
            PopupMsgManager.Instance.Clear();
        }

        [TearDown]
        public void Shut()
        {
            LocalRecordCache.Instance.Records.Clear();
            TaskManager.Instance.Clear();
            GameWorld.Close(manager);
        }

        void Deliver(BaseDto record) { manager.Handlers.GetHandler(Module).HandleResponse(record); }

        static T Reply<T>(string action, string status, int detail, Hashtable table) where T : BaseDto, new()
        {
            var record = new T { ModuleName = Module, ActionName = action, Param = new ParamObject() };
            var cached = record as RecordCacheDto;
            if (cached != null)
                cached.recordKey = "r1";
            record.Param.SetResult(G.StatusKey, status);
            record.Param.SetResult(G.DetailKey, detail);
            record.Param.SetResult(G.CachedRecordKey, table);
            return record;
        }

        // action, task events reported.
        public static readonly object[] StoreCases = { new object[] { G.C1, new int[0] }, new object[] { G.C2, new[] { 54 } } };

        [TestCaseSource("StoreCases")]
        public void LoadedAndSavedRecordsAreKept(string action, int[] events)
        {
            var table = new Hashtable { { "a", "1" } };
            Deliver(Reply<RecordCacheDto>(action, G.SuccessStatus, 0, table));
            Assert.AreSame(table, LocalRecordCache.Instance.Records["r1"]);
            CollectionAssert.AreEqual(events, TaskManager.Instance.Reported());
        }

        [Test]
        public void AChangeIsLaidOverTheKeptRecord()
        {
            Deliver(Reply<RecordCacheDto>(G.C4, G.SuccessStatus, 0, new Hashtable { { "a", "2" } }));
            Assert.IsNull(LocalRecordCache.Instance.Records["r1"], "no kept record, nothing to change");
            Deliver(Reply<RecordCacheDto>(G.C1, G.SuccessStatus, 0, new Hashtable { { "a", "1" }, { "b", "1" } }));
            Deliver(Reply<RecordCacheDto>(G.C4, G.SuccessStatus, 0, new Hashtable { { "a", "2" } }));
            var kept = (Hashtable)LocalRecordCache.Instance.Records["r1"];
            Assert.AreEqual("2", kept["a"]);
            Assert.AreEqual("1", kept["b"]);
        }

        [Test]
        public void ARecordOfAnotherKindOrAnUnknownActionKeepsNothing()
        {
            Deliver(Reply<BaseDto>(G.C2, G.SuccessStatus, 0, new Hashtable()));
            Deliver(Reply<RecordCacheDto>("zz", G.SuccessStatus, 0, new Hashtable()));
            Assert.AreEqual(0, LocalRecordCache.Instance.Records.Count);
        }

        [TestCase(G.C2, true)]
        [TestCase(G.C1, false)]
        public void OnlyABusySavingShowsTheBusyNotice(string action, bool shown)
        {
            var lines = GameWorld.LoggedFully(() => Deliver(Reply<RecordCacheDto>(action, G.ErrorStatus, int.Parse(G.C35), new Hashtable())));
            Assert.IsTrue(GameWorld.Contains(lines, LogType.Warning, G.CachedRecordKey), "the base's warning line");
            Assert.AreEqual(shown, PopupMsgManager.Instance.Last != null);
            Assert.AreEqual(0, LocalRecordCache.Instance.Records.Count);
        }
    }
}
