// The application manager against the game peer: ids in order from 10000, a post
// while the network is gone, the event table and the hand-over to the main thread.
using System;
using System.Collections.Generic;
using System.Threading;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class AppManagerTests
    {
        GameServerPeer server;
        AppManager manager;
        List<string> calls;

        [SetUp]
        public void Open()
        {
            server = new GameServerPeer();
            manager = GameWorld.NewManager(server);
            manager.Handlers.Register(RecordingHandler.Module, typeof(RecordingHandler));
            RecordingHandler.Calls.Clear();
            calls = new List<string>();
        }

        [TearDown]
        public void Shut()
        {
            GameWorld.Close(manager);
            Environment.SetEnvironmentVariable("NORVA_REACHABILITY", "lan");
            server.Dispose();
        }

        [Test]
        public void TwoPostsGetConsecutiveIdsFromTenThousandAndComplete()
        {
            IdCounter.Set(10000);
            BaseDto first = RecordingHandler.NewRecord(manager, "one", calls);
            BaseDto second = RecordingHandler.NewRecord(manager, "two", calls);
            manager.PostRequest(first);
            manager.PostRequest(second);
            Assert.AreEqual(10000, first.Id);
            Assert.AreEqual(10001, second.Id);
            Assert.AreEqual(2, manager.Requests.PendingCount);
            Assert.IsTrue(GameFrames.Until(() => calls.Count == 4, 200, manager), string.Join(",", calls));
            server.Expect("post " + RecordingHandler.Module + " one 10000");
            server.Expect("post " + RecordingHandler.Module + " two 10001");
            CollectionAssert.AreEqual(new[] { "service one", "callback one", "service two", "callback two" }, calls);
            CollectionAssert.AreEqual(new[] { "success one", "success two" }, RecordingHandler.Calls);
            Assert.AreEqual(0, manager.Requests.PendingCount);
            Assert.IsTrue(first.IsSuccess());
        }

        [Test]
        public void APostWithoutNetworkCompletesAsNotSentAtOnce()
        {
            Environment.SetEnvironmentVariable("NORVA_REACHABILITY", "none");
            manager.Http.RefreshReachability();
            BaseDto record = RecordingHandler.NewRecord(manager, "offline", calls);
            manager.PostRequest(record);
            CollectionAssert.AreEqual(new[] { "failed offline" }, RecordingHandler.Calls);
            CollectionAssert.AreEqual(new[] { "service offline", "callback offline" }, calls);
            Assert.IsTrue(record.IsSendFailed());
            Assert.IsNull(manager.Requests.Find(record.Id));
            Assert.IsFalse(manager.Waiting);
        }

        [Test]
        public void ANetworkLostBeforeTheSendCompletesAsNotSentAtTheSend()
        {
            BaseDto record = RecordingHandler.NewRecord(manager, "lost", calls);
            manager.PostRequest(record);
            Environment.SetEnvironmentVariable("NORVA_REACHABILITY", "none");
            Assert.IsTrue(GameFrames.Until(() => calls.Count == 2, 20, manager));
            CollectionAssert.AreEqual(new[] { "failed lost" }, RecordingHandler.Calls);
            Assert.IsNull(server.Take("post "));
        }

        [Test]
        public void AFailureOfAModuleWithoutHandlerIsWarnedAndKeepsThePending()
        {
            GameWorld.LogEverything();
            try
            {
                var record = manager.CreateDto<BaseDto>();
                record.ModuleName = "nobody";
                record.ActionName = "x";
                record.Param = record.BuildParams();
                record.Param.Put(GameProtocolTable.RequestIdKey, record.GetId());
                manager.Requests.Add(record);
                var lines = GameWorld.Logged(() => manager.FailRequest(record.Param));
                Assert.AreEqual(1, lines.FindAll(line => line.type == LogType.Warning).Count);
                Assert.AreSame(record, manager.Requests.Find(record.Id));
            }
            finally
            {
                GameWorld.LogNothing();
            }
        }

        [Test]
        public void EventsRunAtOnceOnTheMainThreadAndAFrameLaterFromAnother()
        {
            var seen = new List<object>();
            Assert.IsNull(manager.DispatchEvent(DvEventType.Ignored, "nobody listens"));
            manager.AddEventListener(DvEventType.Ignored, seen.Add);
            Assert.IsNotNull(manager.DispatchEvent(DvEventType.Ignored, "main"));
            CollectionAssert.AreEqual(new[] { "main" }, seen);
            var thread = new Thread(() => manager.DispatchEvent(DvEventType.Ignored, "other"));
            thread.Start();
            thread.Join();
            CollectionAssert.AreEqual(new[] { "main" }, seen);
            GameFrames.Run(1, manager);
            CollectionAssert.AreEqual(new[] { "main", "other" }, seen);
            manager.RemoveEventListener(DvEventType.Ignored);
            Assert.IsNull(manager.GetEventListener(DvEventType.Ignored));
        }

        [Test]
        public void CallsQueuedFromAnotherThreadRunOnePerFrameInOrder()
        {
            var seen = new List<string>();
            var record = new BaseDto { ActionName = "dto" };
            var thread = new Thread(() =>
            {
                manager.RunOnMainThread(value => seen.Add((string)value), "first");
                manager.RunOnMainThreadInt(value => seen.Add("int " + value), 2);
                manager.RunOnMainThreadDto(dto => seen.Add(dto.ActionName), record);
            });
            thread.Start();
            thread.Join();
            for (int frame = 1; frame <= 3; frame++)
            {
                GameFrames.Run(1, manager);
                Assert.AreEqual(frame, seen.Count);
            }
            CollectionAssert.AreEqual(new[] { "first", "int 2", "dto" }, seen);
            manager.RunOnMainThreadDto(dto => seen.Add("now"), record);
            Assert.AreEqual("now", seen[3]);
        }

        [Test]
        public void AQueuedCallOfOnlyARecordCallbackRunsOnlyThat()
        {
            var call = new MainThreadCall { DtoArg = new BaseDto { ActionName = "only" } };
            var seen = new List<string>();
            call.AddDtoCallback(new DtoCallback(dto => seen.Add(dto.ActionName)));
            call.Invoke();
            CollectionAssert.AreEqual(new[] { "only" }, seen);
            Assert.Throws<InvalidCastException>(() => call.AddObjectCallback(new DtoCallback(dto => { })));
        }

        [Test]
        public void ShutdownEndsTheSessionAndDestroysTheHost()
        {
            manager.SessionActive = true;
            GameObject host = manager.Host.gameObject;
            manager.Shutdown();
            Assert.IsFalse(manager.SessionActive);
            GameFrames.Run(1);
            Assert.IsTrue(host == null);
            manager = null;
        }
    }
}
