// The HTTP request channel against the game peer: the queue's order and pace,
// its limit, the retry rule and the failure policy, addresses and gets, and the
// server-status texts.
using System;
using System.Collections.Generic;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class HttpChannelTests
    {
        GameServerPeer server;
        AppManager manager;
        List<string> calls;
        List<object> failed;

        [SetUp]
        public void Open()
        {
            server = new GameServerPeer();
            manager = GameWorld.NewManager(server);
            manager.Handlers.Register(RecordingHandler.Module, typeof(RecordingHandler));
            RecordingHandler.Calls.Clear();
            calls = new List<string>();
            failed = new List<object>();
        }

        [TearDown]
        public void Shut()
        {
            GameWorld.Close(manager);
            Environment.SetEnvironmentVariable("NORVA_REACHABILITY", "lan");
            server.Dispose();
        }

        ParamObject Request(long id, string action)
        {
            ParamObject p = RequestParamBuilder.BuildParamObject(RecordingHandler.Module, action);
            p.Put(GameProtocolTable.RequestIdKey, id);
            return p;
        }

        BaseDto Post(string action)
        {
            BaseDto record = RecordingHandler.NewRecord(manager, action, calls);
            manager.PostRequest(record);
            return record;
        }

        [Test]
        public void RequestsGoOutBySmallestIdHalfASecondApart()
        {
            foreach (long id in new long[] { 7, 3, 5 })
                manager.Http.Send(Request(id, "paced"));
            var sentAt = new List<float>();
            int queued = manager.Http.QueuedCount;
            for (int frame = 0; frame < 40 && sentAt.Count < 3; frame++)
            {
                GameFrames.Run(1, manager);
                if (manager.Http.QueuedCount < queued)
                {
                    queued = manager.Http.QueuedCount;
                    sentAt.Add(Time.time);
                }
            }
            Assert.AreEqual(3, sentAt.Count);
            Assert.AreEqual(0.5f, sentAt[1] - sentAt[0], 0.01f);
            Assert.AreEqual(0.5f, sentAt[2] - sentAt[1], 0.01f);
            foreach (string id in new[] { "3", "5", "7" })
                Assert.AreEqual("post " + RecordingHandler.Module + " paced " + id, GameFrames.Expect(server, "post ", manager));
        }

        [Test]
        public void TheFiveHundredAndFirstWaitingRequestCompletesNotSent()
        {
            manager.AddEventListener(DvEventType.SendFailed, failed.Add);
            for (long id = 1; id <= HttpChannel.QueueLimit; id++)
                manager.Http.Send(Request(id, "many"));
            Assert.AreEqual(HttpChannel.QueueLimit, manager.Http.QueuedCount);
            CollectionAssert.IsEmpty(failed);
            ParamObject late = Request(9999, "late");
            GameWorld.LogEverything();
            List<ScriptLog.Line> lines;
            try
            {
                lines = GameWorld.Logged(() => manager.Http.Send(late));
            }
            finally
            {
                GameWorld.LogNothing();
            }
            CollectionAssert.AreEqual(new object[] { late }, failed);
            Assert.IsTrue(GameWorld.Contains(lines, LogType.Warning, "queue is full"));
            Assert.AreEqual(HttpChannel.QueueLimit, manager.Http.QueuedCount);
        }

        [Test]
        public void AFailingRequestIsSentSixTimesThenCompletesNotSent()
        {
            server.Command("fault http500 6");
            BaseDto record = Post("retried");
            Assert.IsTrue(GameFrames.Until(() => calls.Count == 2, 600, manager));
            for (int send = 0; send < 6; send++)
                server.Expect("post " + RecordingHandler.Module + " retried " + record.Id);
            Assert.IsNull(server.Take("post "));
            CollectionAssert.AreEqual(new[] { "failed retried" }, RecordingHandler.Calls);
            Assert.IsTrue(record.IsSendFailed());
        }

        [Test]
        public void WhileASessionIsActiveARequestGetsItsMaximumOfSends()
        {
            manager.SessionActive = true;
            server.Command("fault http500 1");
            BaseDto once = Post("once");
            Assert.IsTrue(GameFrames.Until(() => calls.Count == 2, 300, manager));
            Assert.IsTrue(once.IsSendFailed());
            server.Command("fault http500 1");
            var twice = RecordingHandler.NewRecord(manager, "twice", calls);
            manager.PostRequest(twice);
            twice.Param.SetParam(GameProtocolTable.MaxRetryKey, 2);
            Assert.IsTrue(GameFrames.Until(() => calls.Count == 4, 300, manager));
            Assert.IsTrue(twice.IsSuccess());
        }

        [Test]
        public void AddressesAndGetsFollowTheRequest()
        {
            ParamObject get = Request(21, "viaget");
            get.Put(GameProtocolTable.MethodKey, GameProtocolTable.GetMarker);
            get.Put(GameProtocolTable.AddressKey, server.GameAddress + "?m=" + RecordingHandler.Module + "&a=viaget&rid=21");
            manager.Http.Send(get);
            ParamObject posted = Request(22, "elsewhere");
            posted.Put(GameProtocolTable.AddressKey, "");
            manager.Http.Send(posted);
            GameFrames.Expect(server, "get " + RecordingHandler.Module + " viaget 21", manager);
            GameFrames.Expect(server, "post " + RecordingHandler.Module + " elsewhere 22", manager);
        }

        [Test]
        public void TheCarrierNetworkSwitchesRoadsOnEverySignInFailure()
        {
            Environment.SetEnvironmentVariable("NORVA_REACHABILITY", "carrier");
            manager.Http.RefreshReachability();
            Assert.AreEqual(3, HttpTransport.connectionState);
            ParamObject signIn = RequestParamBuilder.BuildParamObject(GameProtocolTable.SignInModule, GameProtocolTable.SignInAction);
            signIn.Put(GameProtocolTable.RequestIdKey, 31);
            signIn.SetParam(GameProtocolTable.RetryCountKey, 1);
            manager.Http.HandleTransferFailure(signIn);
            Assert.AreEqual(4, HttpTransport.connectionState);
            manager.Http.RefreshReachability();
            Assert.AreEqual(4, HttpTransport.connectionState);
            manager.Http.HandleTransferFailure(signIn);
            Assert.AreEqual(3, HttpTransport.connectionState);
        }

        // status text, event raised, whether the handler saw the reply.
        public static readonly object[] ServerStatusCases = {
            new object[] { GameProtocolTable.ServerStatus1, DvEventType.ServerNotice },
            new object[] { GameProtocolTable.ServerStatus2, DvEventType.ServerRefused },
            new object[] { GameProtocolTable.ServerStatus3, DvEventType.ServerRefused },
            new object[] { GameProtocolTable.ServerStatus4, DvEventType.SessionReset },
            new object[] { GameProtocolTable.ServerStatus5, DvEventType.NetworkError },
        };

        [TestCaseSource("ServerStatusCases")]
        public void AServerStatusRaisesItsEventInsteadOfTheHandler(string status, DvEventType raised)
        {
            var events = new List<object>();
            manager.AddEventListener(raised, events.Add);
            manager.Http.SetCommonParam(GameProtocolTable.CommonKeyUserId, "42");
            server.Command("fault status:" + status);
            BaseDto record = Post("status");
            Assert.IsTrue(GameFrames.Until(() => events.Count > 0, 200, manager));
            GameFrames.Run(3, manager);
            CollectionAssert.IsEmpty(RecordingHandler.Calls);
            CollectionAssert.IsEmpty(calls);
            Assert.AreSame(record, manager.Requests.Find(record.Id));
            bool reset = raised == DvEventType.SessionReset;
            Assert.AreEqual(reset ? "" : "42", manager.Http.GetCommonParam(GameProtocolTable.CommonKeyUserId));
        }

        // status text, the handler's hook; only a text that is no status of a reply is refused.
        public static readonly object[] OrdinaryStatusCases = {
            new object[] { GameProtocolTable.SuccessStatus, "success", false },
            new object[] { GameProtocolTable.ErrorStatus, "error", false },
            new object[] { "unheard", null, true },
        };

        [TestCaseSource("OrdinaryStatusCases")]
        public void AnOrdinaryStatusReachesTheHandlerWithoutARefusal(string status, string hook, bool refused)
        {
            var events = new List<object>();
            manager.AddEventListener(DvEventType.ServerRefused, events.Add);
            server.Command("fault status:" + status);
            BaseDto record = Post("plain");
            Assert.IsTrue(GameFrames.Until(() => calls.Count == 2, 200, manager));
            CollectionAssert.AreEqual(hook == null ? new string[0] : new[] { hook + " plain" }, RecordingHandler.Calls);
            Assert.AreEqual(refused ? 1 : 0, events.Count);
            Assert.IsNull(manager.Requests.Find(record.Id));
        }

        [Test]
        public void AResendStatusSendsAgainWithoutTheHandler()
        {
            server.Command("fault status:" + GameProtocolTable.ResendStatus1);
            BaseDto record = Post("again");
            Assert.IsTrue(GameFrames.Until(() => calls.Count == 2, 300, manager));
            server.Expect("post " + RecordingHandler.Module + " again " + record.Id);
            server.Expect("post " + RecordingHandler.Module + " again " + record.Id);
            CollectionAssert.AreEqual(new[] { "success again" }, RecordingHandler.Calls);
        }

        [Test]
        public void AReplyWhoseRequestIsNoLongerPendingIsWarnedOnce()
        {
            BaseDto record = Post("gone");
            manager.Requests.Remove(record);
            GameWorld.LogEverything();
            List<ScriptLog.Line> lines;
            try
            {
                lines = GameWorld.Logged(() => GameFrames.Run(30, manager));
            }
            finally
            {
                GameWorld.LogNothing();
            }
            Assert.AreEqual(1, lines.FindAll(line => line.type == LogType.Warning && line.message.Contains("no pending")).Count);
            CollectionAssert.IsEmpty(RecordingHandler.Calls);
        }
    }
}
