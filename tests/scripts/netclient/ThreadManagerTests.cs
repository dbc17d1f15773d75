// The thread manager, the TCP layer's own rules, the tunnel's poll speed and
// request text, and the UDP packet ids.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Linq;
using System.Net;
using System.Net.Sockets;
using System.Threading;
using Mpx.Core;
using Mpx.Transport;
using Mpx.Util;
using NUnit.Framework;

namespace NetClientTests
{
    [TestFixture]
    public class ThreadManagerTests
    {
        [SetUp]
        public void NoThreads()
        {
            Threads.AssertNoneLeft();
        }

        static void Await(ManualResetEventSlim signal, string what)
        {
            Assert.IsTrue(signal.Wait(5000), what);
        }

        [Test]
        public void StartTwiceMakesOnePairAndStopEndsIt()
        {
            var manager = new MpThreadManager();
            manager.Start();
            manager.Start();
            Assert.AreEqual(2, MpThreads.Alive);
            manager.Stop();
            Threads.AssertNoneLeft();
        }

        [Test]
        public void DataCallsRunInOrderOnTheInThread()
        {
            var manager = new MpThreadManager();
            var seen = new List<byte>();
            var names = new HashSet<string>();
            var done = new ManualResetEventSlim();
            MpDataCallback callback = data =>
            {
                seen.Add(data[0]);
                names.Add(Thread.CurrentThread.Name);
                if (seen.Count == 3) done.Set();
            };
            for (byte i = 1; i <= 3; ++i)
                manager.EnqueueDataCall(callback, new[] { i });
            manager.Start();
            Await(done, "three data calls");
            CollectionAssert.AreEqual(new byte[] { 1, 2, 3 }, seen);
            CollectionAssert.AreEqual(new[] { "MpThreadManager in" }, names);
            manager.Stop();
            Threads.AssertNoneLeft();
        }

        [Test]
        public void SendQueuedWhileStoppedIsWrittenAfterStart()
        {
            var manager = new MpThreadManager();
            var written = new ManualResetEventSlim();
            string thread = null;
            manager.EnqueueSend((h, p, udp) => { thread = Thread.CurrentThread.Name; written.Set(); },
                new PacketHeader(false, false, false, false), new ByteArray(), true);
            manager.Start();
            Await(written, "queued send");
            Assert.AreEqual("MpThreadManager out", thread);
            manager.Stop();
            Threads.AssertNoneLeft();
        }

        [Test]
        public void StopFromACallbackAndQuickRestartKeepThreads()
        {
            var manager = new MpThreadManager();
            var stopped = new ManualResetEventSlim();
            var record = new Hashtable();
            manager.EnqueueCustom(r => { manager.Stop(); stopped.Set(); }, record);
            manager.Start();
            Await(stopped, "stop inside a callback returns");
            manager.Start();
            var after = new ManualResetEventSlim();
            manager.EnqueueDataCall(d => after.Set(), new byte[1]);
            Await(after, "the restarted pair runs");

            for (int i = 0; i < 50; ++i)
            {
                manager.Stop();
                manager.Start();
            }
            var last = new ManualResetEventSlim();
            manager.EnqueueDataCall(d => last.Set(), new byte[1]);
            Await(last, "after fifty quick restarts");
            manager.Stop();
            Threads.AssertNoneLeft();
        }

        [Test]
        public void RaisingCallbackIsLoggedAndTheLoopGoesOn()
        {
            var manager = new MpThreadManager();
            var after = new ManualResetEventSlim();
            var previous = Console.Error;
            Console.SetError(new System.IO.StringWriter());
            try
            {
                manager.EnqueueDataCall(d => { throw new InvalidOperationException("boom"); }, new byte[1]);
                manager.EnqueueDataCall(d => after.Set(), new byte[1]);
                manager.Start();
                Await(after, "the next callback still runs");
            }
            finally
            {
                Console.SetError(previous);
            }
            manager.Stop();
            Threads.AssertNoneLeft();
        }

        // A connection client's TCP layer with its events recorded, and a loopback
        // listener for it to connect to.
        sealed class TcpRig : IDisposable
        {
            public readonly MpConnectionClient Client = new MpConnectionClient(new StubFacade(), new ManualClock());
            public readonly TcpListener Listener = new TcpListener(IPAddress.Loopback, 0);
            public readonly List<string> Events = new List<string>();
            public readonly ManualResetEventSlim Connected = new ManualResetEventSlim();
            public readonly ManualResetEventSlim Disconnected = new ManualResetEventSlim();
            public readonly MpSocketLayer Socket;

            public TcpRig()
            {
                Client.IoHandler = new MpIOHandler(Client);
                Client.Init();
                Listener.Start();
                Socket = Client.Socket;
                Socket.OnConnect = () => { lock (Events) Events.Add("connect"); Connected.Set(); };
                Socket.OnDisconnect = () => { lock (Events) Events.Add("disconnect"); Disconnected.Set(); };
                Socket.OnError = (t, c) => { lock (Events) Events.Add("error"); };
            }

            public void Connect() { Socket.Connect(IPAddress.Loopback, ((IPEndPoint)Listener.LocalEndpoint).Port); }

            public void ExpectEvents(params string[] expected)
            {
                lock (Events)
                    CollectionAssert.AreEqual(expected, Events);
            }

            public void Dispose()
            {
                Listener.Stop();
                Client.Destroy();
            }
        }

        [Test]
        public void TcpLayerRules()
        {
            using (var rig = new TcpRig())
            {
                MpSocketLayer socket = rig.Socket;
                rig.Client.ThreadManager.Start();

                socket.Write(new byte[] { 1 });
                rig.Connect();
                Await(rig.Connected, "connect");
                using (TcpClient peer = rig.Listener.AcceptTcpClient())
                {
                    socket.Disconnect("by the user");
                    Assert.IsFalse(socket.IsConnected);
                    rig.Connect();
                    using (TcpClient second = rig.Listener.AcceptTcpClient())
                    {
                        Assert.IsTrue(SpinWait.SpinUntil(() => socket.IsConnected, 5000));
                        socket.Disconnect();
                        Await(rig.Disconnected, "disconnect without reason");
                    }
                }
                rig.ExpectEvents("connect", "connect", "disconnect");
            }
            Threads.AssertNoneLeft();
        }

        // The peer's close is queued while the in-thread is not running; the user
        // disconnects and connects again before it is handled: the late error of
        // the old connection must leave the new one alone.
        [Test]
        public void LateErrorOfAClosedConnectionLeavesTheNextOneAlone()
        {
            using (var rig = new TcpRig())
            {
                MpSocketLayer socket = rig.Socket;
                rig.Connect();
                Await(rig.Connected, "connect");
                rig.Listener.AcceptTcpClient().Close();
                // The reader has seen the close and queued its error when it ends.
                Threads.AssertNoneLeft();
                socket.Disconnect();
                rig.Connected.Reset();
                rig.Connect();
                Await(rig.Connected, "second connect");
                using (TcpClient second = rig.Listener.AcceptTcpClient())
                {
                    var handled = new ManualResetEventSlim();
                    rig.Client.ThreadManager.EnqueueCustom(r => handled.Set(), new Hashtable());
                    rig.Client.ThreadManager.Start();
                    Await(handled, "queued calls");
                    Assert.IsTrue(socket.IsConnected);
                    rig.ExpectEvents("connect", "disconnect", "connect");
                    socket.Disconnect();
                }
            }
            Threads.AssertNoneLeft();
        }

        [Test]
        public void TunnelPollSpeedAndRequestText()
        {
            var client = new MpConnectionClient(new StubFacade(), new ManualClock());
            client.Init();
            var tunnel = client.HttpClient;
            foreach (var c in new[] { Tuple.Create(49, 300), Tuple.Create(50, 50), Tuple.Create(5000, 5000), Tuple.Create(5001, 300), Tuple.Create(750, 750) })
            {
                tunnel.PollSpeed = c.Item1;
                Assert.AreEqual(c.Item2, tunnel.PollSpeed, "poll speed " + c.Item1);
            }
            Assert.AreEqual(MpProtocolTable.TunnelNullMarker + "|" + MpProtocolTable.TunnelConnectCommand + "|" + MpProtocolTable.TunnelNullMarker,
                MpTunnelClient.EncodeRequest(null, MpProtocolTable.TunnelConnectCommand, null));
            Assert.AreEqual("s1|data|AQI=", MpTunnelClient.EncodeRequest("s1", "data", new ByteArray(new byte[] { 1, 2 })));
            Assert.Throws<Exception>(() => tunnel.Send(new ByteArray()));
            client.ReconnectionSeconds = -5;
            Assert.AreEqual(0, client.ReconnectionSeconds);
            Assert.Throws<ArgumentException>(() => client.CompressionThreshold = 100);
            Assert.Throws<ArgumentException>(() => client.AddController(1, new WaitingController()));
            client.Destroy();
        }

        [Test]
        public void UdpPacketIdsCountFromZero()
        {
            var client = new MpConnectionClient(new StubFacade(), new ManualClock());
            var udp = new MpUdpManager(null, client);
            CollectionAssert.AreEqual(new long[] { 0, 1, 2 }, new[] { udp.NextUdpPacketId(), udp.NextUdpPacketId(), udp.NextUdpPacketId() });
            udp.Reset();
            Assert.AreEqual(0, udp.NextUdpPacketId());
        }
    }
}
