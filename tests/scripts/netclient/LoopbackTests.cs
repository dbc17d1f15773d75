// The transports against the loopback server on 127.0.0.1: TCP frames and size
// boundaries, reconnection on a stepped clock, the HTTP tunnel, the UDP
// handshake, and faults that must end in their event with no thread left.
using System;
using System.Collections;
using System.Linq;
using System.Threading;
using Mpx.Core;
using Mpx.Entities.Data;
using Mpx.Exceptions;
using Mpx.Link;
using Mpx.Transport;
using Mpx.Util;
using NUnit.Framework;

namespace NetClientTests
{
    [TestFixture]
    public class LoopbackTests
    {
        LoopbackServer server;
        StubFacade facade;
        ManualClock clock;
        MpConnectionClient client;
        WaitingController controller;

        static readonly string[] ConnectionEvents =
        {
            MpConnectionEvent.CONNECT, MpConnectionEvent.DISCONNECT, MpConnectionEvent.RECONNECTION_TRY,
            MpConnectionEvent.IO_ERROR, MpConnectionEvent.OTHER_ERROR, MpConnectionEvent.DATA_ERROR
        };

        [SetUp]
        public void Start()
        {
            Threads.AssertNoneLeft();
            server = new LoopbackServer();
            facade = new StubFacade();
            clock = new ManualClock();
            client = NewClient();
        }

        MpConnectionClient NewClient()
        {
            var c = new MpConnectionClient(facade, clock);
            c.IoHandler = new MpIOHandler(c);
            c.Init();
            foreach (string type in ConnectionEvents)
                c.AddEventListener(type, facade.DispatchEvent);
            controller = new WaitingController();
            c.AddController(Frames.TestController, controller);
            return c;
        }

        [TearDown]
        public void Stop()
        {
            client.Destroy();
            server.Dispose();
            Threads.AssertNoneLeft();
        }

        void ConnectTcp()
        {
            client.Connect("127.0.0.1", server.TcpPort);
            facade.WaitFor(MpConnectionEvent.CONNECT);
            server.Expect("tcp-connect");
        }

        int Count(string type)
        {
            return facade.Events.Count(e => e.Type == type);
        }

        [Test]
        public void SplitAndJoinedFramesArriveInOrder()
        {
            ConnectTcp();
            byte[] two = Frames.Frame(Frames.Transport(1, "one")).Concat(Frames.Frame(Frames.Transport(2, "two"))).ToArray();
            foreach (int cut in new[] { 1, 2, 3, 7, two.Length - 1 })
                server.Command("sendsplit " + Frames.Hex(two) + " " + cut);
            var ids = controller.WaitFor(10).Select(m => m.Id).ToArray();
            CollectionAssert.AreEqual(Enumerable.Repeat(new[] { 1, 2 }, 5).SelectMany(x => x).ToArray(), ids);
        }

        void SendPadded(int payloadLength)
        {
            client.Send(new MpMessage { Id = 1, TargetController = Frames.TestController, Content = Frames.Padded(payloadLength) });
        }

        string[] NextFrame()
        {
            return server.Expect("tcp-frame").Split(' ');
        }

        [Test]
        public void SizeBoundariesAndCompressionThreshold()
        {
            client.MaxMessageSize = 70000;
            ConnectTcp();
            SendPadded(65535);
            var frame = NextFrame();
            Assert.AreEqual("80", frame[1]);
            Assert.AreEqual(65535 * 2, frame[2].Length);
            SendPadded(65536);
            frame = NextFrame();
            Assert.AreEqual("88", frame[1]);
            Assert.AreEqual(65536 * 2, frame[2].Length);

            client.CompressionThreshold = 5000;
            SendPadded(5000);
            Assert.AreEqual("80", NextFrame()[1]);
            SendPadded(5001);
            frame = NextFrame();
            Assert.AreEqual("a0", frame[1], "compressed");
            Assert.AreEqual(Frames.Hex(Frames.Transport(1, Frames.Padded(5001)).Bytes), frame[2]);

            Assert.Throws<MpCodecError>(() => SendPadded(70001));
            client.MaxMessageSize = 140000;
            SendPadded(139000);
            Assert.AreEqual("a0", NextFrame()[1], "a compressed frame that fits 16 bits keeps a 2-byte length");
        }

        [Test]
        public void ReconnectionGivesUpAfterItsSeconds()
        {
            client.ReconnectionSeconds = 3;
            ConnectTcp();
            server.Command("refuse");
            server.Command("close");
            facade.WaitFor(MpConnectionEvent.RECONNECTION_TRY);
            for (int second = 1; second <= 3; ++second)
            {
                int armed = clock.ArmedCount;
                clock.Advance(1000);
                if (second < 3)
                    WaitUntil(() => clock.ArmedCount > armed, "retry " + second + " re-armed after its failed connect");
            }
            facade.WaitFor(MpConnectionEvent.DISCONNECT);
            Assert.AreEqual(1, Count(MpConnectionEvent.RECONNECTION_TRY));
            Assert.AreEqual(1, Count(MpConnectionEvent.DISCONNECT));
            Assert.AreEqual(1, Count(MpConnectionEvent.IO_ERROR), "the peer's close only; failed retries are not reported");
        }

        static void WaitUntil(Func<bool> condition, string what, int timeoutMs = 5000)
        {
            var deadline = DateTime.UtcNow.AddMilliseconds(timeoutMs);
            while (!condition())
            {
                if (DateTime.UtcNow > deadline)
                    Assert.Fail(what);
                Thread.Sleep(2);
            }
        }

        [Test]
        public void LostConnectionWithoutReconnectionDisconnectsOnce()
        {
            ConnectTcp();
            server.Command("close");
            facade.WaitFor(MpConnectionEvent.DISCONNECT);
            Assert.AreEqual(0, Count(MpConnectionEvent.RECONNECTION_TRY));
            Assert.IsFalse(client.Connected);
        }

        [Test]
        public void TunnelCarriesTheExactFrames()
        {
            client.UseTunnel = true;
            client.Connect("127.0.0.1", server.HttpPort);
            facade.WaitFor(MpConnectionEvent.CONNECT);
            server.Expect("tunnel-connect");
            server.Expect("tunnel-poll");
            SendPadded(300);
            var frame = server.Expect("tunnel-frame").Split(' ');
            Assert.AreEqual("90", frame[1], "binary and tunnelled bits");
            Assert.AreEqual(Frames.Hex(Frames.Transport(1, Frames.Padded(300)).Bytes), frame[2]);

            byte[] incoming = Frames.Frame(Frames.Transport(7, "via tunnel")).Concat(Frames.Frame(Frames.Transport(8, "second"))).ToArray();
            server.Command("tunnel " + Frames.Hex(incoming));
            clock.Advance(750);
            CollectionAssert.AreEqual(new[] { 7, 8 }, controller.WaitFor(2).Select(m => m.Id).ToArray());
            server.Expect("tunnel-poll");
            client.Disconnect();
        }

        [Test]
        public void TunnelStallEndsInAnError()
        {
            client.UseTunnel = true;
            client.HttpClient.TimeoutMs = 300;
            server.Command("tunnel-stall on");
            client.Connect("127.0.0.1", server.HttpPort);
            facade.WaitFor(MpConnectionEvent.IO_ERROR);
            Assert.IsFalse(client.Connected);
        }

        [Test]
        public void TunnelErrorAnswerEndsInAnError()
        {
            client.UseTunnel = true;
            client.Connect("127.0.0.1", server.HttpPort);
            facade.WaitFor(MpConnectionEvent.CONNECT);
            server.Command("tunnel-error");
            clock.Advance(750);
            facade.WaitFor(MpConnectionEvent.IO_ERROR);
        }

        [Test]
        public void SilentUdpServerGivesUpAfterThreeRequests()
        {
            ConnectTcp();
            server.Command("udp-answer off");
            var udp = new MpUdpManager(facade, client);
            client.UdpManager = udp;
            udp.Initialize("127.0.0.1", server.UdpPort);
            server.Expect("udp-frame");
            for (int t = 3000; t <= 6000; t += 3000)
            {
                clock.Advance(3000);
                server.Expect("udp-frame");
            }
            Assert.AreEqual(0, facade.Events.Count(e => e.Type == MpEvent.UDP_INIT));
            clock.Advance(3000);
            var evt = facade.WaitFor(MpEvent.UDP_INIT);
            Assert.AreEqual(false, ((Hashtable)evt.Params)[MpUdpManager.SuccessKey]);
            server.ExpectNone("udp-frame", 100);
            Assert.IsFalse(udp.IsConnected, "socket closed after giving up");
            Assert.IsTrue(udp.SocketLayer.ReceiveThread.Join(3000), "receive thread ended");

            server.Command("udp-answer on");
            udp.Initialize("127.0.0.1", server.UdpPort);
            evt = facade.WaitFor(MpEvent.UDP_INIT, 2, 15000);
            Assert.AreEqual(true, ((Hashtable)evt.Params)[MpUdpManager.SuccessKey]);
            Assert.IsTrue(udp.Inited);
            client.Send(new MpMessage { Id = 1, TargetController = 1, IsUDP = true, Content = new MpDataObject() });
            server.Expect("udp-frame");

            // Bad datagrams are dropped with a warning; the channel carries on.
            var undecodable = new ByteArray(new byte[] { 0x12, 0x00, 0x01, 0x00, 0x01, 0x61, 0x13 });
            foreach (string bad in new[] { "8000", "80000512", "800007" + Frames.Hex(undecodable.Bytes), "a00003010203" })
                server.Command("udp-send " + bad);
            var good = Frames.Transport(4, "over udp");
            server.Command("udp-send 80" + ((short)good.Length).ToString("x4") + Frames.Hex(good.Bytes));
            Assert.AreEqual(4, controller.WaitFor(1)[0].Id);
            Assert.IsTrue(udp.IsConnected);
        }

        [Test]
        public void RefusedConnectionReportsAnError()
        {
            server.Command("refuse");
            client.Connect("127.0.0.1", server.TcpPort);
            facade.WaitFor(MpConnectionEvent.IO_ERROR);
            Assert.IsFalse(client.Connected);
            Assert.AreEqual(0, Count(MpConnectionEvent.DISCONNECT));
        }

        [Test]
        public void GarbageAndBadLengthsEndCleanly()
        {
            ConnectTcp();
            server.Command("send 1234567890");
            facade.WaitFor(MpConnectionEvent.DATA_ERROR);
            server.Command("send " + Frames.Hex(Frames.Frame(Frames.Transport(1, "still fine"))));
            Assert.AreEqual(1, controller.WaitFor(1)[0].Id, "garbage header: the connection stays");

            server.Command("send 88ffffffff");
            facade.WaitFor(MpConnectionEvent.DATA_ERROR, 2, 15000);
            facade.WaitFor(MpConnectionEvent.DISCONNECT);
            server.Expect("tcp-close");
        }

        [Test]
        public void CutFrameDoesNotLeakIntoTheNextConnection()
        {
            ConnectTcp();
            byte[] frame = Frames.Frame(Frames.Transport(1, "cut off"));
            server.Command("send " + Frames.Hex(frame.Take(frame.Length / 2).ToArray()));
            server.Command("close");
            facade.WaitFor(MpConnectionEvent.DISCONNECT);
            client.Connect("127.0.0.1", server.TcpPort);
            facade.WaitFor(MpConnectionEvent.CONNECT, 2, 15000);
            server.Expect("tcp-connect");
            server.Command("send " + Frames.Hex(Frames.Frame(Frames.Transport(2, "fresh"))));
            CollectionAssert.AreEqual(new[] { 2 }, controller.WaitFor(1).Select(m => m.Id).ToArray());
            Assert.AreEqual(0, Count(MpConnectionEvent.DATA_ERROR));
        }

        [Test]
        public void SeededRandomFaults()
        {
            var rng = new Random(25);
            int runs = 500;
            for (int run = 0; run < runs; ++run)
            {
                facade = new StubFacade();
                client.Destroy();
                client = NewClient();
                ConnectTcp();
                var stream = new System.Collections.Generic.List<byte>();
                int good = 0;
                for (int part = rng.Next(1, 5); part > 0; --part)
                {
                    switch (rng.Next(5))
                    {
                        case 0: stream.AddRange(Frames.Frame(Frames.Transport(good++, "ok"))); break;
                        case 1: stream.AddRange(new[] { (byte)rng.Next(0x80), (byte)rng.Next(256) }); break;
                        case 2: stream.AddRange(new byte[] { 0x88, 0x80, 0, 0, (byte)rng.Next(256) }); break;
                        case 3: stream.AddRange(new byte[] { 0x88, 0x7F, (byte)rng.Next(256), 0, 0 }); break;
                        default:
                            byte[] f = Frames.Frame(Frames.Transport(99, "cut"));
                            stream.AddRange(f.Take(rng.Next(1, f.Length)));
                            break;
                    }
                }
                server.Command("send " + Frames.Hex(stream.ToArray()));
                server.Command("close");
                facade.WaitFor(MpConnectionEvent.DISCONNECT);
                Assert.AreEqual(1, Count(MpConnectionEvent.DISCONNECT), "run " + run);
                Assert.IsFalse(client.Connected, "run " + run);
            }
        }
    }
}
