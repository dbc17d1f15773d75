// Every fault the game peer plays ends in its completion and a warning: nothing
// escapes, on the calling thread or on a reply thread of its own.
using System;
using System.Collections.Generic;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class PeerFaultTests
    {
        GameServerPeer server;
        AppManager manager;
        List<string> calls;
        List<ScriptLog.Line> lines;

        public static readonly object[] Faults = {
            // fault and count, how the record completes, a warning on the way.
            new object[] { "types", "success-without-hook", "not a text" },
            new object[] { "missing", "success-without-hook", "without a status" },
            new object[] { "truncated 6", "failed", "transfer failed" },
            new object[] { "notzlib 6", "failed", "transfer failed" },
            new object[] { "http500 6", "failed", "transfer failed" },
            new object[] { "drop 6", "failed", "transfer failed" },
            new object[] { "truncated 1", "success", "transfer failed" },
            new object[] { "http500 2", "success", "transfer failed" },
        };

        [TearDown]
        public void Shut()
        {
            GameWorld.LogNothing();
            GameWorld.Close(manager);
            server.Dispose();
        }

        void Run(string fault, bool replyThreads)
        {
            server = new GameServerPeer();
            manager = GameWorld.NewManager(server, !replyThreads);
            manager.Handlers.Register(RecordingHandler.Module, typeof(RecordingHandler));
            RecordingHandler.Calls.Clear();
            calls = new List<string>();
            server.Command("fault " + fault);
            GameWorld.LogEverything();
        }

        [TestCaseSource("Faults")]
        public void AFaultCompletesTheRecordWithAWarning(string fault, string completion, string warning)
        {
            Run(fault, false);
            BaseDto record = RecordingHandler.NewRecord(manager, "faulty", calls);
            lines = GameWorld.Logged(() =>
            {
                manager.PostRequest(record);
                Assert.IsTrue(GameFrames.Until(() => calls.Count == 2, 900, manager), fault);
            });
            Assert.IsTrue(lines.Exists(line => line.type == LogType.Warning && line.message.Contains(warning)), fault + ": "
                + string.Join(" | ", lines.ConvertAll(line => line.ToString()).ToArray()) + " calls " + string.Join(",", RecordingHandler.Calls.ToArray()));
            switch (completion)
            {
                case "success": CollectionAssert.AreEqual(new[] { "success faulty" }, RecordingHandler.Calls); break;
                case "failed": CollectionAssert.AreEqual(new[] { "failed faulty" }, RecordingHandler.Calls); break;
                default: CollectionAssert.IsEmpty(RecordingHandler.Calls); break;
            }
            Assert.IsNull(manager.Requests.Find(record.Id));
            Assert.IsFalse(lines.Exists(line => line.type == LogType.Exception || line.type == LogType.Error), fault);
        }

        [TestCase("types")]
        [TestCase("missing")]
        public void ABadSignInReplyOnAReplyThreadStillCompletes(string fault)
        {
            Run(fault, true);
            var signIn = manager.CreateDto<DeviceSignInDto>();
            bool completed = false;
            signIn.Callback = done => completed = true;
            var events = new List<object>();
            foreach (DvEventType id in new[] { DvEventType.SessionInfo, DvEventType.UpdateNotice, DvEventType.ForcedUpdate })
                manager.AddEventListener(id, events.Add);
            lines = GameWorld.Logged(() =>
            {
                manager.SignIn(signIn);
                Assert.IsTrue(GameFrames.Until(() => completed, 300, manager), fault);
                GameFrames.Run(3, manager);
            });
            CollectionAssert.IsEmpty(events);
            Assert.IsTrue(lines.Exists(line => line.type == LogType.Warning), fault);
        }

        [Test]
        public void ATimedOutPostIsSentAgain()
        {
            Run("stall 1", false);
            BaseDto record = RecordingHandler.NewRecord(manager, "slow", calls);
            manager.PostRequest(record);
            Assert.IsTrue(GameFrames.Until(() => calls.Count == 2, 700, manager));
            CollectionAssert.AreEqual(new[] { "success slow" }, RecordingHandler.Calls);
            server.Expect("post " + RecordingHandler.Module + " slow");
            server.Expect("post " + RecordingHandler.Module + " slow");
        }
    }
}
