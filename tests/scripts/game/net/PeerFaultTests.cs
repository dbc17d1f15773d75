// Every fault the game peer plays ends in its completion and a warning: nothing
// escapes, on the calling thread or on a reply thread of its own.
using System;
using System.Collections.Generic;
using System.Text;
using Mpx.Util;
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
            if (server != null)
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

        static byte[] Zlib(string text)
        {
            var bytes = new ByteArray(Encoding.UTF8.GetBytes(text));
            bytes.Compress();
            return bytes.Bytes;
        }

        // Replies the server could send, mutated: the JSON inside a sound zlib stream,
        // and the zlib stream itself. Each goes from the finished transfer through the
        // pending table to its handler; nothing escapes and no record completes twice.
        [TestCase(false)]
        [TestCase(true)]
        public void MutatedRepliesNeverEscapeAndCompleteARecordAtMostOnce(bool mutateStream)
        {
            manager = GameWorld.NewManager(null);
            manager.Handlers.Register(RecordingHandler.Module, typeof(RecordingHandler));
            const string reply = "{\"st\": \"0\", \"rid\": \"10000\", \"sd\": 3, \"stime\": \"2026-01-02 03:04:05\", "
                + "\"items\": [{\"id\": 1, \"name\": \"a\\u00e9\"}, {\"id\": 2, \"n\": [true, null, -1.5e3]}]}";
            var random = new System.Random(89);
            var completions = new Dictionary<long, int>();
            int n = 0;
            lines = GameWorld.Logged(() =>
            {
                foreach (string text in SeededMutations.Of(reply, "{}[]:,\"\\ nt0-e.", 300, 89))
                {
                    var record = manager.CreateDto<BaseDto>();
                    record.ModuleName = RecordingHandler.Module;
                    record.ActionName = "mutated";
                    long id = record.GetId();
                    completions[id] = 0;
                    record.Callback = done => completions[id]++;
                    record.Param = record.BuildParams();
                    record.Param.Put(GameProtocolTable.RequestIdKey, id);
                    manager.Requests.Add(record);
                    // The reply names the record it answers, unless the mutation hit the name.
                    string own = "\"rid\": \"" + id + "\"";
                    byte[] body = Zlib(text.Replace("\"rid\": \"10000\"", own));
                    if (mutateStream)
                    {
                        body = Zlib(reply.Replace("\"rid\": \"10000\"", own));
                        int edits = 1 + random.Next(3);
                        for (int e = 0; e < edits; e++)
                            body[random.Next(body.Length)] = (byte)random.Next(256);
                        if (random.Next(4) == 0)
                            Array.Resize(ref body, random.Next(body.Length));
                    }
                    manager.Http.OnTransferDone(new DownLoadData { compressed = true, body = body, param = record.Param, statusCode = 200 });
                    manager.Http.ProcessResults();
                    n++;
                }
            });
            Assert.AreEqual(300, n);
            // Many mutated texts still read as a reply of their record (71 of these 300).
            if (!mutateStream)
                Assert.Greater(new List<int>(completions.Values).FindAll(count => count == 1).Count, 50);
            foreach (KeyValuePair<long, int> done in completions)
                Assert.LessOrEqual(done.Value, 1, "record " + done.Key);
            Assert.IsFalse(lines.Exists(line => line.type == LogType.Exception || line.type == LogType.Error),
                string.Join(" | ", lines.FindAll(line => line.type == LogType.Exception || line.type == LogType.Error).ConvertAll(line => line.ToString()).ToArray()));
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
