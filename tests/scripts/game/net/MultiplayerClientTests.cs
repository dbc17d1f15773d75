// The game's multiplayer wrapper against the client's loopback server in game
// mode: synthetic replies of the connection, extension replies completing their
// pending records (ids as sent), server-status replies, the keep-alive.
using System;
using System.Collections.Generic;
using System.Threading;
using Mpx.Entities.Data;
using NetClientTests;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class MultiplayerClientTests
    {
        MultiplayerPeer peer;
        AppManager manager;
        ManualClock clock;
        List<object[]> socketEvents;
        List<string> calls;

        [SetUp]
        public void Open()
        {
            peer = new MultiplayerPeer();
            manager = GameWorld.NewManager(null);
            clock = new ManualClock();
            manager.Client.Clock = clock;
            manager.Handlers.Register(RecordingHandler.Module, typeof(RecordingHandler));
            RecordingHandler.Calls.Clear();
            socketEvents = new List<object[]>();
            calls = new List<string>();
            manager.AddEventListener(DvEventType.Connection, payload => socketEvents.Add((object[])payload));
        }

        [TearDown]
        public void Shut()
        {
            manager.Client.Disconnect();
            GameFrames.Until(() => !manager.Client.GetClient().IsConnected, 100, manager);
            manager.Client.GetClient().Destroy();
            GameWorld.Close(manager);
            peer.Dispose();
        }

        bool Frames(Func<bool> done, int frames = 300)
        {
            for (int i = 0; i < frames; i++)
            {
                if (done())
                    return true;
                // The client's socket threads run in real time: they get a moment per frame.
                Thread.Sleep(2);
                GameFrames.Run(1, manager);
            }
            return done();
        }

        void ConnectAndLogIn()
        {
            manager.Client.Connect("127.0.0.1", peer.TcpPort);
            Assert.IsTrue(Frames(() => socketEvents.Count >= 1));
            Assert.AreEqual(SocketState.Connected, socketEvents[0][0]);
            manager.Client.Login("ann", "pw", "lobby");
            Assert.IsTrue(Frames(() => socketEvents.Count >= 2 && (SocketState)socketEvents[socketEvents.Count - 1][0] == SocketState.LoggedIn));
        }

        int Count(SocketState state) { return socketEvents.FindAll(e => (SocketState)e[0] == state).Count; }

        // The connection service's steps: a first start connects to its settings' address,
        // the log-in goes as the settings' user, and a start while a session is open
        // closes that session before connecting anew.
        [Test]
        public void TheConnectionServiceConnectsLogsInAndStartsAgain()
        {
            var connection = manager.GetService<ConnectionService>();
            connection.Settings.Host = "127.0.0.1";
            connection.Settings.Port = peer.TcpPort;
            connection.Settings.LoginName = "31";
            connection.StartConnection();
            Assert.IsTrue(Frames(() => Count(SocketState.Connected) == 1));
            connection.LogIn("");
            Assert.IsTrue(Frames(() => Count(SocketState.LoggedIn) == 1));
            StringAssert.StartsWith("game login 31 ", peer.Expect("game login "));
            connection.StartConnection();
            Assert.IsTrue(Frames(() => Count(SocketState.Connected) == 2, 600));
            Assert.IsTrue(manager.Client.IsConnected());
        }

        [Test]
        public void DrainingFirstMakesNoClient()
        {
            manager.Client.DrainEvents();
            manager.Update();
            Assert.IsFalse(manager.Client.HasClient);
        }

        [Test]
        public void AConnectionIsOneCoreReplyWithTheConnectedText()
        {
            manager.Client.Connect("127.0.0.1", peer.TcpPort);
            Assert.IsTrue(Frames(() => socketEvents.Count >= 1));
            Frames(() => false, 5);
            Assert.AreEqual(SocketState.Connected, socketEvents[0][0]);
            Assert.AreEqual(1, socketEvents.FindAll(e => (SocketState)e[0] == SocketState.Connected).Count);
            Assert.AreEqual("connected", manager.Client.StatusText);
            Assert.IsFalse(manager.Client.ClosedByUser);
        }

        [TestCase("text")]
        [TestCase("int")]
        [TestCase("long")]
        public void AnExtensionReplyCompletesItsPendingRecord(string width)
        {
            ConnectAndLogIn();
            peer.Command("game-id " + width);
            BaseDto record = RecordingHandler.NewRecord(manager, "ask", calls);
            Assert.IsTrue(manager.PostSocketRequest(record));
            Assert.IsTrue(Frames(() => calls.Count == 2), width);
            CollectionAssert.AreEqual(new[] { "success ask" }, RecordingHandler.Calls);
            Assert.IsNull(manager.Requests.Find(record.Id));
            Assert.AreEqual(RecordingHandler.Module, record.ModuleName);
            Assert.IsTrue(record.Param.GetResult<bool>("ok"));
        }

        [Test]
        public void RepliesOnReplyThreadsStillReachTheMainThreadCallbacks()
        {
            GameWorld.Close(manager);
            manager = GameWorld.NewManager(null, false);
            manager.Client.Clock = clock;
            manager.Handlers.Register(RecordingHandler.Module, typeof(RecordingHandler));
            manager.AddEventListener(DvEventType.Connection, payload => socketEvents.Add((object[])payload));
            ConnectAndLogIn();
            BaseDto first = RecordingHandler.NewRecord(manager, "t1", calls);
            BaseDto second = RecordingHandler.NewRecord(manager, "t2", calls);
            var threads = new List<int>();
            first.Callback = done => { threads.Add(Thread.CurrentThread.ManagedThreadId); calls.Add("callback t1"); };
            second.Callback = done => { threads.Add(Thread.CurrentThread.ManagedThreadId); calls.Add("callback t2"); };
            manager.PostSocketRequest(first);
            manager.PostSocketRequest(second);
            Assert.IsTrue(Frames(() => threads.Count == 2));
            CollectionAssert.AreEqual(new[] { Thread.CurrentThread.ManagedThreadId, Thread.CurrentThread.ManagedThreadId }, threads);
        }

        [TestCase(GameProtocolTable.ServerStatus1, DvEventType.ServerNotice)]
        [TestCase(GameProtocolTable.ServerStatus3, DvEventType.ServerRefused)]
        [TestCase(GameProtocolTable.ServerStatus4, DvEventType.SessionReset)]
        [TestCase(GameProtocolTable.ServerStatus5, DvEventType.NetworkError)]
        public void AServerStatusReplyRaisesItsEventAndCloses(string status, DvEventType raised)
        {
            var events = new List<object>();
            manager.AddEventListener(raised, events.Add);
            ConnectAndLogIn();
            peer.Command("game-status " + status);
            BaseDto record = RecordingHandler.NewRecord(manager, "closing", calls);
            manager.PostSocketRequest(record);
            Assert.IsTrue(Frames(() => events.Count == 1));
            Assert.IsTrue(Frames(() => !manager.Client.GetClient().IsConnected));
            Assert.IsNull(manager.Requests.Find(record.Id));
            CollectionAssert.IsEmpty(RecordingHandler.Calls);
            Assert.IsTrue(manager.Client.ClosedByUser);
        }

        [Test]
        public void ASendWhileDisconnectedCompletesNotSent()
        {
            BaseDto record = RecordingHandler.NewRecord(manager, "nowhere", calls);
            Assert.IsFalse(manager.PostSocketRequest(record));
            CollectionAssert.AreEqual(new[] { "failed nowhere" }, RecordingHandler.Calls);
            CollectionAssert.AreEqual(new[] { "service nowhere", "callback nowhere" }, calls);
            Assert.IsFalse(manager.Client.Disconnect());
        }

        [Test]
        public void TheKeepAliveGoesEveryThirtySecondsOnlyWhileLoggedIn()
        {
            manager.Client.Connect("127.0.0.1", peer.TcpPort);
            Assert.IsTrue(Frames(() => socketEvents.Count >= 1));
            clock.Advance(MultiplayerClient.KeepAliveMs);
            Frames(() => false, 10);
            Assert.IsNull(peer.Take("game keepalive"));
            manager.Client.Login("ann", "pw", "lobby");
            Assert.IsTrue(Frames(() => manager.Client.GetClient().MySelf != null));
            clock.Advance(MultiplayerClient.KeepAliveMs - 1);
            Frames(() => false, 10);
            Assert.IsNull(peer.Take("game keepalive"));
            clock.Advance(1);
            peer.Expect("game keepalive");
            clock.Advance(MultiplayerClient.KeepAliveMs);
            peer.Expect("game keepalive");
        }

        [Test]
        public void AnUnreadableReplyIsDroppedAndTheBatchGoesOn()
        {
            GameWorld.LogEverything();
            try
            {
                var broken = new Mpx.Core.MpEvent(Mpx.Core.MpEvent.EXTENSION_RESPONSE, new System.Collections.Hashtable {
                    { Mpx.Controllers.MpExtensionController.CmdParam, 5 },
                });
                var good = new Mpx.Core.MpEvent(Mpx.Core.MpEvent.CONNECTION, new System.Collections.Hashtable { { Mpx.Core.MpClient.SuccessKey, true } });
                Mpx.Core.MpClient client = manager.Client.GetClient();
                var lines = GameWorld.Logged(() =>
                {
                    client.DispatchEvent(broken);
                    client.DispatchEvent(good);
                    manager.Client.DrainEvents();
                });
                Assert.IsTrue(GameWorld.Contains(lines, LogType.Warning, "could not be read"));
                Assert.AreEqual(1, socketEvents.Count);
            }
            finally
            {
                GameWorld.LogNothing();
            }
        }

        [Test]
        public void RequestIdsAreReadAtAnyWidthAndAsText()
        {
            var data = new MpDataObject();
            Assert.AreEqual(-1, MultiplayerClient.ReadRequestId(data));
            data.PutUtfString(GameProtocolTable.RequestIdKey, "12345678901");
            Assert.AreEqual(12345678901L, MultiplayerClient.ReadRequestId(data));
            data.PutShort(GameProtocolTable.RequestIdKey, 10001);
            Assert.AreEqual(10001, MultiplayerClient.ReadRequestId(data));
            data.PutLong(GameProtocolTable.RequestIdKey, 1L << 40);
            Assert.AreEqual(1L << 40, MultiplayerClient.ReadRequestId(data));
            data.PutUtfString(GameProtocolTable.RequestIdKey, "x");
            Assert.AreEqual(-1, MultiplayerClient.ReadRequestId(data));
        }
    }
}
