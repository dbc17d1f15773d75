// The progress tracker: definitions from XML, events counted per watcher, one
// completion report per call, the panel's order, and the group keys and conditions.
using System.Collections.Generic;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class ProgressTrackerTests
    {
        const long FirstId = 70000;
        const string Definitions = "<progress>" +
            "<p id=\"1001\" name=\"ten walks\" event=\"17\" target=\"10\"/>" +
            "<p id=\"1002\" name=\"one walk\" event=\"17\" target=\"1\" unknown=\"x\"/>" +
            "<p id=\"2001\" name=\"level\" event=\"24\" target=\"100\"/>" +
            "<p id=\"3001\" name=\"partial\" event=\"31\" target=\"5\" kind=\"1\"/>" +
            "</progress>";
        AppManager manager;
        ProgressTracker tracker;
        ProgressService service;

        [SetUp]
        public void Open()
        {
            manager = GameWorld.NewManager(null);
            UserDataManager.Instance.SelfUserId = 500;
            UserDataManager.Instance.VisitedUserId = 0;
            ProgressTracker.Reset();
            tracker = ProgressTracker.Instance;
            tracker.LoadDefinitions(Definitions);
            service = manager.GetService<ProgressService>();
            IdCounter.Set(FirstId);
        }

        [TearDown]
        public void Shut()
        {
            ProgressTracker.Reset();
            UserDataManager.Instance.SelfUserId = 0;
            GameWorld.Close(manager);
        }

        List<string> Reports()
        {
            var texts = new List<string>();
            for (long id = FirstId; id < FirstId + 10; id++)
            {
                BaseDto record = manager.Requests.Find(id);
                if (record != null && record.ActionName == GameProtocolTable.A2)
                    texts.Add(record.Param.ValueTexts["p2"]);
            }
            return texts;
        }

        void Own(int id, int count) { tracker.State.own[id] = new ProgressRecord { id = id, count = count }; }

        [Test]
        public void DefinitionsReadTheirAttributesAndGroups()
        {
            Assert.AreEqual(4, tracker.definitionsLoaded);
            ProgressDefinition walks = tracker.GetDefinition(1001);
            Assert.AreEqual("ten walks", walks.name);
            Assert.AreEqual(17, walks.eventType);
            Assert.AreEqual(10, walks.target);
            Assert.AreEqual("1", walks.groupKey);
            Assert.AreEqual(1, tracker.GetDefinition(3001).kind);
            var zero = new ProgressDefinition();
            zero.SetId(0);
            Assert.AreEqual("0", zero.groupKey);
            zero.SetId(-12);
            Assert.AreEqual("-", zero.groupKey);
        }

        [Test]
        public void ConditionsTakeTheLastMatchingPart()
        {
            var definition = new ProgressDefinition();
            definition.ParseCondition(GameProtocolTable.A1 + "_cat_3,x,zz_q");
            Assert.AreEqual("cat", definition.eventKey);
            Assert.AreEqual("3", definition.eventArgument);
            definition.ParseCondition(GameProtocolTable.A1 + "_dog," + GameProtocolTable.A3 + "_7");
            Assert.AreEqual(ProgressDefinition.EventKeyOfThirdPrefix, definition.eventKey);
            Assert.AreEqual("7", definition.eventArgument);
        }

        [Test]
        public void NineToTenCompletesAndReportsOnce()
        {
            Own(1001, 9);
            Own(1002, 1);
            service.BuildTaskList("1");
            tracker.AddProgress(17, 1, true);
            CollectionAssert.AreEqual(new[] { "1001" + ProgressTracker.EntrySeparator + "10" }, Reports());
            Assert.IsTrue(tracker.IsDone(1001));
        }

        [Test]
        public void TwoCompletionsJoinLastWatcherFirst()
        {
            Own(1001, 9);
            service.BuildTaskList("1");
            tracker.AddProgress(17, 1, true);
            string s1 = ProgressTracker.EntrySeparator;
            CollectionAssert.AreEqual(new[] { "1002" + s1 + "1" + ProgressTracker.CompletionSeparator + "1001" + s1 + "10" }, Reports());
        }

        [Test]
        public void LevelEventsKeepTheHighestValue()
        {
            service.BuildTaskList("2");
            tracker.AddProgress(24, 5, false);
            tracker.AddProgress(24, 3, false);
            Assert.AreEqual(5, tracker.State.own[2001].count);
            CollectionAssert.IsEmpty(Reports());
        }

        [Test]
        public void PartialProgressReportsForKindOne()
        {
            service.BuildTaskList("3");
            tracker.AddProgress(31, 2, true);
            CollectionAssert.AreEqual(new[] { "3001" + ProgressTracker.EntrySeparator + "2" }, Reports());
        }

        [Test]
        public void AnUnwatchedEventChangesNothing()
        {
            service.BuildTaskList("1");
            tracker.AddProgress(99, 1, true);
            CollectionAssert.IsEmpty(Reports());
            Assert.AreEqual(0, tracker.State.own.Count);
        }

        [Test]
        public void ClaimedRowsAreDoneAndSortLast()
        {
            Own(1001, 11);
            tracker.State.own[1002] = new ProgressRecord { id = 1002, count = 0, status = 1 };
            List<ProgressTaskItem> list = service.BuildTaskList("1");
            Assert.IsTrue(tracker.IsDone(1002));
            Assert.AreEqual(1001, list[0].id);
            Assert.AreEqual(1002, list[1].id);
            Assert.AreSame(list, service.BuildTaskList("1"), "a built group is re-sorted, not rebuilt");
        }
    }
}
