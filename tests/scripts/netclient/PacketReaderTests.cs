// The packet reader fed directly: frames split at every byte, length checks,
// bad frames skipped, and frames written while disconnected reported.
using System;
using System.Collections;
using System.Collections.Generic;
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
    // Collects the messages of one controller id; safe to wait on from tests.
    public class WaitingController : MpControllerBase
    {
        readonly List<IMessage> handled = new List<IMessage>();
        public WaitingController() : base(null) { }

        public override void HandleMessage(IMessage message)
        {
            lock (handled)
            {
                handled.Add(message);
                Monitor.PulseAll(handled);
            }
        }

        public List<IMessage> Handled { get { lock (handled) return handled.ToList(); } }

        public List<IMessage> WaitFor(int count, int timeoutMs = 15000)
        {
            var deadline = DateTime.UtcNow.AddMilliseconds(timeoutMs);
            lock (handled)
            {
                while (handled.Count < count)
                {
                    var left = deadline - DateTime.UtcNow;
                    if (left <= TimeSpan.Zero)
                        Assert.Fail("only " + handled.Count + " of " + count + " messages within " + timeoutMs + " ms");
                    Monitor.Wait(handled, left);
                }
                return handled.ToList();
            }
        }
    }

    public static class Frames
    {
        public const int TestController = 5;

        public static ByteArray Transport(int action, IMpDataObject content)
        {
            var obj = new MpDataObject();
            obj.PutByte(MpProtocolCodec.ControllerIdKey, TestController);
            obj.PutShort(MpProtocolCodec.ActionIdKey, (short)action);
            obj.PutMpObject(MpProtocolCodec.ParametersKey, content);
            return obj.ToBinary();
        }

        public static ByteArray Transport(int action, string text)
        {
            var content = new MpDataObject();
            content.PutUtfString("s", text);
            return Transport(action, content);
        }

        // Content whose transport object encodes to exactly the given number of bytes.
        public static IMpDataObject Padded(int payloadLength)
        {
            var content = new MpDataObject();
            content.PutByteArray("b", new ByteArray());
            int overhead = Transport(1, content).Length;
            content.PutByteArray("b", new ByteArray(new byte[payloadLength - overhead]));
            return content;
        }

        public static byte[] Frame(ByteArray payload, bool compress = false, bool big = false)
        {
            var data = new ByteArray((byte[])payload.Bytes.Clone());
            if (compress)
                data.Compress();
            var frame = new ByteArray();
            frame.WriteByte((byte)(0x80 | (compress ? 0x20 : 0) | (big ? 0x08 : 0)));
            if (big) frame.WriteInt(data.Length); else frame.WriteUShort((ushort)data.Length);
            frame.WriteBytes(data.Bytes, 0, data.Length);
            return frame.Bytes;
        }

        public static string Hex(byte[] bytes)
        {
            return BitConverter.ToString(bytes).Replace("-", "").ToLowerInvariant();
        }
    }

    [TestFixture]
    public class PacketReaderTests
    {
        StubFacade facade;
        MpConnectionClient client;
        MpIOHandler handler;
        WaitingController controller;

        [SetUp]
        public void Build()
        {
            facade = new StubFacade();
            client = new MpConnectionClient(facade, new ManualClock());
            client.MaxMessageSize = 200000;
            handler = new MpIOHandler(client);
            client.IoHandler = handler;
            client.Init();
            controller = new WaitingController();
            client.AddController(Frames.TestController, controller);
        }

        [TearDown]
        public void Release()
        {
            client.Destroy();
        }

        static byte[] Join(params byte[][] parts)
        {
            return parts.SelectMany(p => p).ToArray();
        }

        void Feed(byte[] data, int from, int to)
        {
            if (to > from)
                handler.OnDataRead(new ByteArray(data.Skip(from).Take(to - from).ToArray()));
        }

        [Test]
        public void StreamSplitAtEveryOffsetReassembles()
        {
            byte[] stream = Join(Frames.Frame(Frames.Transport(1, "first")),
                Frames.Frame(Frames.Transport(2, new string('z', 300)), compress: true),
                Frames.Frame(Frames.Transport(3, "third"), big: true));
            for (int cut = 1; cut < stream.Length; ++cut)
            {
                Build();
                Feed(stream, 0, cut);
                Feed(stream, cut, stream.Length);
                var ids = controller.Handled.Select(m => m.Id).ToArray();
                CollectionAssert.AreEqual(new[] { 1, 2, 3 }, ids, "cut at " + cut);
                Assert.AreEqual((int)MpReadState.AwaitingNewPacket, handler.ReadState);
                client.Destroy();
            }
            Build();
            for (int i = 0; i < stream.Length; ++i)
                Feed(stream, i, i + 1);
            Assert.AreEqual(3, controller.Handled.Count, "one byte at a time");
        }

        [Test]
        public void SplitShortLengthReadsUnsigned()
        {
            byte[] frame = Frames.Frame(Frames.Transport(1, Frames.Padded(65534)));
            Assert.AreEqual(0xFF, frame[1]);
            Assert.AreEqual(0xFE, frame[2]);
            Feed(frame, 0, 2);
            Assert.AreEqual((int)MpReadState.AwaitingDataSizeFragment, handler.ReadState);
            Feed(frame, 2, frame.Length);
            Assert.AreEqual(1, controller.Handled.Count);
        }

        [Test]
        public void BadFrameIsSkippedAndTheNextDelivered()
        {
            var undecodable = new ByteArray(new byte[] { 0x12, 0x00, 0x01, 0x00, 0x01, 0x61, 0x13 });
            var bomb = new ByteArray(new byte[300000]);
            byte[] stream = Join(Frames.Frame(undecodable), Frames.Frame(Frames.Transport(1, "good")),
                Frames.Frame(bomb, compress: true), Frames.Frame(Frames.Transport(2, "after")));
            Feed(stream, 0, stream.Length);
            CollectionAssert.AreEqual(new[] { 1, 2 }, controller.Handled.Select(m => m.Id).ToArray());
        }

        // Each case: bytes after which the reader refuses the stream, and the error kind.
        static readonly object[][] Refusals =
        {
            new object[] { new byte[] { 0x88, 0xFF, 0xFF, 0xFF, 0xFF }, typeof(MpCodecError) },   // negative length
            new object[] { new byte[] { 0x88, 0x7F, 0xFF, 0xFF, 0xFF }, typeof(MpCodecError) },   // huge length
            new object[] { new byte[] { 0x80, 0xFF, 0xFF }, typeof(MpCodecError) },               // above the maximum
            new object[] { new byte[] { 0x12, 0x00, 0x00 }, typeof(MpError) },                    // no binary bit
        };

        [Test]
        public void UntrustedLengthsAndHeadersAreRefused()
        {
            client.MaxMessageSize = 10000;
            foreach (object[] c in Refusals)
            {
                var bytes = (byte[])c[0];
                var e = Assert.Catch(() => handler.OnDataRead(new ByteArray(bytes)));
                Assert.AreEqual(c[1], e.GetType(), Frames.Hex(bytes));
                Assert.AreEqual((int)MpReadState.AwaitingNewPacket, handler.ReadState, "reader starts afresh");
                Feed(Frames.Frame(Frames.Transport(9, "x")), 0, Frames.Frame(Frames.Transport(9, "x")).Length);
            }
            Assert.AreEqual(Refusals.Length, controller.Handled.Count);
            Assert.Throws<MpError>(() => handler.OnDataRead(new ByteArray()));
        }

        [Test]
        public void FrameWrittenWhileDisconnectedIsReported()
        {
            var errors = new List<BaseEvent>();
            client.AddEventListener(MpConnectionEvent.DATA_ERROR, e => errors.Add(e));
            handler.WritePacket(new PacketHeader(false, false, false, false), Frames.Transport(1, "x"), false);
            Assert.AreEqual(1, errors.Count);
            StringAssert.Contains("not connected", (string)((Hashtable)errors[0].Params)[MpConnectionEvent.MessageKey]);
        }

        [Test]
        public void WriterRefusesOversizedPayloads()
        {
            client.MaxMessageSize = 100;
            var content = new MpDataObject();
            content.PutUtfString("s", new string('x', 200));
            Assert.Throws<MpCodecError>(() => client.Send(new MpMessage { Id = 1, TargetController = 1, Content = content }));
        }

        [Test]
        public void HeaderBits()
        {
            var header = new PacketHeader(true, true, true, true);
            Assert.AreEqual(0xF8, header.Encode());
            Assert.AreEqual(-1, header.ExpectedLength);
            var back = PacketHeader.FromBinary(0xA7);
            Assert.IsTrue(back.Compressed);
            Assert.IsFalse(back.Encrypted || back.Tunnelled || back.BigSized);
            Assert.AreEqual(0xA0, back.Encode());
        }
    }
}
