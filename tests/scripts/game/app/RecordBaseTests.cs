// The record base's shared state: unsynced at start, the event window's bounds
// and the game-mode tests.
using System;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class RecordBaseTests
    {
        DateTime savedTime;
        string savedStart, savedEnd;
        int savedMode;

        [SetUp]
        public void Save()
        {
            savedTime = RecordBase.ServerTime;
            savedStart = RecordBase.EventStartText;
            savedEnd = RecordBase.EventEndText;
            savedMode = RecordBase.GameMode;
        }

        [TearDown]
        public void Restore()
        {
            RecordBase.ServerTime = savedTime;
            RecordBase.EventStartText = savedStart;
            RecordBase.EventEndText = savedEnd;
            RecordBase.GameMode = savedMode;
        }

        [Test]
        public void BeforeTheFirstReplyTheClockIsLocalAndUnsynced()
        {
            Assert.IsFalse(RecordBase.TimeSynced);
            Assert.That(Math.Abs((DateTime.Now - RecordBase.ServerTime).TotalHours) < 1);
            Assert.AreEqual(DateTimeKind.Local, RecordBase.StartupTime.Kind);
            Assert.AreEqual("", RecordBase.LoginText);
            Assert.AreEqual(TextConstants.TextConstant3, RecordBase.SessionText1);
            Assert.AreEqual(TextConstants.TextConstant3, RecordBase.SessionText2);
            Assert.AreEqual(0, RecordBase.GameMode);
            Assert.IsFalse(RecordBase.LoginFlag1 || RecordBase.LoginFlag5);
            Assert.AreEqual("", RecordBase.EventStartText);
            Assert.IsTrue(FeatureSwitches.Enabled);
            CollectionAssert.IsEmpty(TextConstants.EmptyTexts);
            new RecordBase().Refresh();
        }

        // server time, start, end, inside.
        [TestCase("2025-05-01 10:00:00", "2025-05-01 00:00:00", "2025-05-01 10:00:00", true)]
        [TestCase("2025-05-01 00:00:00", "2025-05-01 00:00:00", "2025-05-02 00:00:00", true)]
        [TestCase("2025-05-02 00:00:01", "2025-05-01 00:00:00", "2025-05-02 00:00:00", false)]
        [TestCase("2025-04-30 23:59:59", "2025-05-01 00:00:00", "2025-05-02 00:00:00", false)]
        [TestCase("2025-05-01 00:00:00", "", "", false)]
        [TestCase("2025-05-01 00:00:00", "", "2025-06-01 00:00:00", true)]
        public void TheEventWindowIncludesBothBounds(string now, string start, string end, bool inside)
        {
            RecordBase.ServerTime = DateTime.Parse(now);
            RecordBase.EventStartText = start;
            RecordBase.EventEndText = end;
            Assert.AreEqual(inside, RecordBase.IsInEventWindow());
        }

        [Test]
        public void GameModes()
        {
            for (int mode = 0; mode <= 4; mode++)
            {
                RecordBase.GameMode = mode;
                Assert.AreEqual(new[] { mode == 1, mode == 2, mode == 3 },
                    new[] { RecordBase.IsMode1(), RecordBase.IsMode2(), RecordBase.IsMode3() });
            }
        }
    }
}
