// The client facade: tunnel fallback on a refused socket, the event queue,
// the handshake and the login digest.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Diagnostics;
using System.Linq;
using System.Net;
using System.Net.Sockets;
using System.Threading;
using Mpx.Controllers;
using Mpx.Core;
using Mpx.Entities.Data;
using Mpx.Logging;
using Mpx.Requests;
using NUnit.Framework;
using T = Mpx.Core.MpProtocolTable;

namespace NetClientTests
{
    // Records the events of the given types as the game's thread drains them.
    public class EventLog
    {
        readonly MpClient client;
        public readonly List<BaseEvent> Events = new List<BaseEvent>();

        public EventLog(MpClient client, params string[] types)
        {
            this.client = client;
            foreach (string type in types)
                client.AddListener(type, Events.Add);
        }

        public string[] Types { get { return Events.Select(e => e.Type).ToArray(); } }

        int cursor;

        // Drains until an event of the type arrives after the last one waited for;
        // real sockets answer in their own time.
        public BaseEvent WaitFor(string type, int timeoutMs = 60000)
        {
            if (cursor > Events.Count)
                cursor = 0;
            var watch = Stopwatch.StartNew();
            while (watch.ElapsedMilliseconds < timeoutMs)
            {
                client.DrainEventQueue();
                int hit = Events.FindIndex(cursor, e => e.Type == type);
                if (hit >= 0)
                {
                    cursor = hit + 1;
                    return Events[hit];
                }
                Thread.Sleep(5);
            }
            Assert.Fail("no " + type + " event; saw: " + string.Join(", ", Types));
            return null;
        }

        public static object Param(BaseEvent evt, string key) { return ((Hashtable)evt.Params)[key]; }
    }

    [TestFixture]
    public class FacadeTests
    {
        // A port that refuses connections while the socket is held: bound, never
        // listening, so no other test's listener can be given it meanwhile.
        static Socket ClosedPort(out int port)
        {
            var socket = new Socket(AddressFamily.InterNetwork, SocketType.Stream, ProtocolType.Tcp);
            socket.Bind(new IPEndPoint(IPAddress.Loopback, 0));
            port = ((IPEndPoint)socket.LocalEndPoint).Port;
            return socket;
        }

        static MpClient Quiet(MpClient client)
        {
            client.Logger.EnableConsoleTrace = false;
            return client;
        }

        [Test]
        public void RefusedSocketTriesTheTunnelThreeTimesThenFails()
        {
            var client = Quiet(new MpClient());
            var log = new EventLog(client, MpEvent.CONNECTION, MpEvent.CONNECTION_ATTEMPT_HTTP);
            int port, httpPort;
            using (Socket closed = ClosedPort(out port))
            using (Socket closedHttp = ClosedPort(out httpPort))
            {
                var config = new MpConfigData { Host = "127.0.0.1", Port = port, HttpPort = httpPort, Zone = "z" };
                client.Connect(config);
                BaseEvent failed = log.WaitFor(MpEvent.CONNECTION);
                var expected = new[] { MpEvent.CONNECTION_ATTEMPT_HTTP, MpEvent.CONNECTION_ATTEMPT_HTTP,
                    MpEvent.CONNECTION_ATTEMPT_HTTP, MpEvent.CONNECTION };
                CollectionAssert.AreEqual(expected, log.Types);
                Assert.AreEqual(false, EventLog.Param(failed, MpClient.SuccessKey));
                Assert.IsFalse(client.IsConnecting);

                // The next attempt starts counting again.
                log.Events.Clear();
                client.Connect();
                log.WaitFor(MpEvent.CONNECTION);
                CollectionAssert.AreEqual(expected, log.Types);

                // Without the tunnel: one failed connection event and nothing else.
                log.Events.Clear();
                config.UseHttpTunnel = false;
                client.Connect(config);
                log.WaitFor(MpEvent.CONNECTION);
                CollectionAssert.AreEqual(new[] { MpEvent.CONNECTION }, log.Types);
            }
            client.Destroy();
            Threads.AssertNoneLeft();
        }

        [Test]
        public void DisposeDestroysTheClientAndMayRepeat()
        {
            var client = Quiet(new MpClient());
            var log = new EventLog(client, MpEvent.CONNECTION);
            int port, httpPort;
            using (Socket closed = ClosedPort(out port))
            using (Socket closedHttp = ClosedPort(out httpPort))
            using (client)
            {
                client.Connect(new MpConfigData { Host = "127.0.0.1", Port = port, HttpPort = httpPort, Zone = "z", UseHttpTunnel = false });
                log.WaitFor(MpEvent.CONNECTION);
            }
            Threads.AssertNoneLeft();
            client.Dispose();
            Threads.AssertNoneLeft();
        }

        // Unqueued, the failure event reaches the listener on the transport's own
        // thread, before the failed attempt has finished cleaning up unless the
        // clean-up comes first: the second attempt must run and fail in its turn.
        [Test]
        public void ListenerMayConnectAgainFromTheFailureEvent()
        {
            var client = Quiet(new MpClient());
            client.QueueEvents = false;
            int port, httpPort;
            using (Socket closed = ClosedPort(out port))
            using (Socket closedHttp = ClosedPort(out httpPort))
            using (var secondFailed = new ManualResetEventSlim())
            {
                var config = new MpConfigData { Host = "127.0.0.1", Port = port, HttpPort = httpPort, Zone = "z", UseHttpTunnel = false };
                var outcomes = new List<object>();
                client.AddListener(MpEvent.CONNECTION, evt =>
                {
                    outcomes.Add(EventLog.Param(evt, MpClient.SuccessKey));
                    if (outcomes.Count == 1)
                        client.Connect();
                    else
                        secondFailed.Set();
                });
                client.Connect(config);
                Assert.IsTrue(secondFailed.Wait(60000), "the second attempt never failed");
                CollectionAssert.AreEqual(new object[] { false, false }, outcomes);
            }
            client.Destroy();
            Threads.AssertNoneLeft();
        }

        [Test]
        public void HostAndPortChecks()
        {
            var client = Quiet(new MpClient());
            Assert.Throws<ArgumentException>(() => client.Connect("127.0.0.1", 65536));
            Assert.Throws<ArgumentException>(() => client.Connect("127.0.0.1", -2));
            Assert.Throws<ArgumentException>(() => client.Connect("", 9339));
            Assert.Throws<ArgumentException>(() => client.Connect(new MpConfigData { Zone = null }));
            client.Destroy();
        }

        [Test]
        public void JoinedRoomBookkeeping()
        {
            var client = Quiet(new MpClient());
            var a = new Mpx.Entities.Room(1, "a") { IsJoined = true };
            var b = new Mpx.Entities.Room(2, "b") { IsJoined = true };
            client.AddJoinedRoom(a);
            client.AddJoinedRoom(b);
            Assert.AreSame(b, client.LastJoinedRoom);
            Assert.Throws<Mpx.Exceptions.MpError>(() => client.AddJoinedRoom(new Mpx.Entities.Room(1, "again")));
            client.RemoveJoinedRoom(b);
            Assert.AreSame(a, client.LastJoinedRoom);
            client.Destroy();
        }

        [Test]
        public void EventsFromOtherThreadsWaitForTheDrainAndKeepTheirOrder()
        {
            var client = Quiet(new MpClient());
            var seen = new List<string>();
            var errors = new List<string>();
            client.AddListener("a", e => seen.Add("a" + EventLog.Param(e, "n")));
            client.AddListener("a", e => { if ((int)EventLog.Param(e, "n") == 1) throw new InvalidOperationException("bad listener"); });
            client.AddListener("a", e => seen.Add("a'" + EventLog.Param(e, "n")));
            client.AddListener("b", e => seen.Add("b" + EventLog.Param(e, "n")));
            client.AddLogListener(MpLogLevel.Error, e => errors.Add((string)EventLog.Param(e, MpLogger.MessageKey)));
            var raiser = new Thread(() =>
            {
                for (int i = 0; i < 3; ++i)
                    client.DispatchEvent(new MpEvent(i == 2 ? "b" : "a", new Hashtable { { "n", i } }));
            });
            raiser.Start();
            raiser.Join();
            Assert.IsEmpty(seen);
            client.DrainEventQueue();
            CollectionAssert.AreEqual(new[] { "a0", "a'0", "a1", "a'1", "b2" }, seen);
            client.DrainEventQueue();
            Assert.AreEqual(1, errors.Count);
            StringAssert.Contains("bad listener", errors[0]);
            seen.Clear();
            client.DrainEventQueue();
            Assert.IsEmpty(seen);
            client.Destroy();
        }

        static string PythonMd5(string text)
        {
            var start = new ProcessStartInfo("python3", "-c \"import hashlib,sys; print(hashlib.md5(sys.argv[1].encode()).hexdigest())\" " + text)
            {
                UseShellExecute = false,
                RedirectStandardOutput = true
            };
            using (Process p = Process.Start(start))
            {
                string output = p.StandardOutput.ReadToEnd().Trim();
                p.WaitForExit();
                return output;
            }
        }

        static BaseEvent HandshakeReply(MpDataObject content)
        {
            return new MpEvent(MpEvent.HANDSHAKE, new Hashtable { { MpSystemController.ParamMessage, content } });
        }

        [Test]
        public void HandshakeStoresTheSessionWithoutLoggingItsTokenAndLoginSendsTheDigest()
        {
            var client = Quiet(new MpClient(true));
            var lines = new List<string>();
            client.AddLogListener(MpLogLevel.Debug, e => lines.Add((string)EventLog.Param(e, MpLogger.MessageKey)));
            var log = new EventLog(client, MpEvent.CONNECTION, MpEvent.CONNECTION_RESUME);
            var reply = new MpDataObject();
            reply.PutUtfString(T.SessionTokenKey, "tok-81f3");
            reply.PutInt(T.HandshakeCompressionKey, 2048);
            reply.PutInt(T.SizeKey, 5000);
            client.HandleHandshake(HandshakeReply(reply));
            client.DrainEventQueue();
            client.DrainEventQueue();
            Assert.AreEqual("tok-81f3", client.SessionToken);
            Assert.AreEqual(2048, client.CompressionThreshold);
            Assert.AreEqual(5000, client.MaxMessageSize);
            Assert.AreEqual(true, EventLog.Param(log.Events.Single(), MpClient.SuccessKey));
            Assert.IsTrue(lines.Any(l => l.Contains("Handshake")));
            Assert.IsFalse(lines.Any(l => l.Contains("tok-81f3")));

            client.Connection.IsReconnecting = true;
            client.HandleHandshake(HandshakeReply(reply));
            client.DrainEventQueue();
            Assert.AreEqual(MpEvent.CONNECTION_RESUME, log.Events.Last().Type);
            Assert.IsFalse(client.Connection.IsReconnecting);

            var refused = new MpDataObject();
            refused.PutShort(T.ErrorCodeKey, 0);
            refused.PutUtfStringArray(T.ErrorParamsKey, new[] { "0.9", "1.5" });
            client.HandleHandshake(HandshakeReply(refused));
            client.DrainEventQueue();
            Assert.AreEqual((short)0, EventLog.Param(log.Events.Last(), MpClient.ErrorCodeKey));
            Assert.AreEqual(MpErrorCodes.GetErrorMessage(0, "0.9", "1.5"), EventLog.Param(log.Events.Last(), MpClient.ErrorMessageKey));

            var login = new MpLoginRequest("ann", "s3cret", "lobby");
            login.Validate(client);
            login.Execute(client);
            string sent = login.GetMessage().Content.GetUtfString(T.LoginPasswordKey);
            Assert.AreEqual(PythonMd5("tok-81f3s3cret"), sent);
            client.Destroy();
        }

        [Test]
        public void ThresholdAtOrBelowOneHundredIsRefused()
        {
            var client = Quiet(new MpClient());
            var reply = new MpDataObject();
            reply.PutUtfString(T.SessionTokenKey, "t");
            reply.PutInt(T.HandshakeCompressionKey, 100);
            reply.PutInt(T.SizeKey, 5000);
            Assert.Throws<ArgumentException>(() => client.HandleHandshake(HandshakeReply(reply)));
            client.Destroy();
        }

        [Test]
        public void LagMonitorWindowAndClientDetails()
        {
            var clock = new ManualClock();
            var client = Quiet(new MpClient(false, clock));
            client.SetLagMonitorEnabled(true);
            Assert.IsNull(client.LagMonitor);
            client.MySelf = new Mpx.Entities.User(1, "me", true);
            client.SetLagMonitorEnabled(true, 0);
            MpLagMonitor first = client.LagMonitor;
            Assert.AreEqual(1, first.Interval);
            client.SetLagMonitorEnabled(true);
            Assert.AreNotSame(first, client.LagMonitor);
            MpLagMonitor monitor = client.LagMonitor;
            Assert.AreEqual(0, monitor.AverageValue);
            // Each ping goes out when the timer fires; its reply comes lag ms later.
            clock.Advance(4000);
            for (int i = 0; i < 11; ++i)
            {
                clock.Advance(10 + i);
                monitor.OnPingReply();
                clock.Advance(4000 - (10 + i));
            }
            Assert.AreEqual(20, monitor.LastValue);
            Assert.AreEqual(15, monitor.AverageValue);
            clock.Advance(1500);
            monitor.OnPingReply();
            Assert.AreEqual(1500, monitor.LastValue);
            client.SetLagMonitorEnabled(false);
            Assert.IsFalse(monitor.IsRunning);

            client.SetClientDetails("pla:tform", "1:2");
            Assert.AreEqual("pla tform:1 2", client.ClientDetails);
            client.SetClientDetails(null, "v");
            Assert.AreEqual(":v", client.ClientDetails);
            Assert.AreEqual(MpErrorCodes.GetErrorMessage(25, "x"), MpErrorCodes.GetErrorMessage(27, "x"));
            Assert.Throws<KeyNotFoundException>(() => MpErrorCodes.GetErrorMessage(43));
            Assert.AreEqual("d41d8cd98f00b204e9800998ecf8427e", MpPasswordHash.DigestText(""));
            Assert.Throws<IndexOutOfRangeException>(() => MpDisconnectionReason.FromCode(3));
            client.Destroy();
        }
    }
}
