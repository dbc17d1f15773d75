// The protocol codec and the extension controller against a stand-in client.
using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using Mpx.Controllers;
using Mpx.Core;
using Mpx.Entities.Data;
using Mpx.Exceptions;
using Mpx.Link;
using Mpx.Logging;
using Mpx.Requests;
using Mpx.Transport;
using Mpx.Util;
using NUnit.Framework;

namespace NetClientTests
{
    // A connection client over a recording facade that keeps what the codec writes.
    class StubClient : MpConnectionClient, IMpIOHandler
    {
        public readonly List<IMessage> Written = new List<IMessage>();

        public StubClient() : base(new StubFacade(), new ManualClock())
        {
            UdpManager = new MpUdpManager(Client, this);
            Facade.Logger.EnableEventDispatching = true;
        }

        public StubFacade Facade { get { return (StubFacade)Client; } }
        public List<BaseEvent> Events { get { return Facade.Recorded; } }
        public void OnDataWrite(IMessage message) { Written.Add(message); }
    }

    class RecordingController : MpControllerBase
    {
        public readonly List<IMessage> Handled = new List<IMessage>();
        public RecordingController(MpConnectionClient client) : base(client) { }
        public override void HandleMessage(IMessage message) { Handled.Add(message); }
    }

    [TestFixture]
    public class CodecTests
    {
        StubClient client;
        MpProtocolCodec codec;

        [SetUp]
        public void Build()
        {
            client = new StubClient();
            client.Logger.EnableConsoleTrace = false;
            codec = new MpProtocolCodec(client, client);
        }

        [Test]
        public void TcpMessageBecomesTheTransportObject()
        {
            var content = new MpDataObject();
            content.PutInt("x", 1);
            codec.OnPacketWrite(new MpMessage { Id = 1000, TargetController = 1, Content = content });
            IMpDataObject packet = client.Written[0].Content;
            CollectionAssert.AreEqual(new[] { MpProtocolCodec.ControllerIdKey, MpProtocolCodec.ActionIdKey, MpProtocolCodec.ParametersKey }, packet.GetKeys());
            Assert.AreEqual(1, packet.GetByte(MpProtocolCodec.ControllerIdKey));
            Assert.AreEqual(1000, packet.GetShort(MpProtocolCodec.ActionIdKey));
            Assert.AreSame(content, packet.GetMpObject(MpProtocolCodec.ParametersKey));
        }

        [Test]
        public void UdpMessageCarriesUserAndPacketIds()
        {
            client.Facade.MySelf = new Mpx.Entities.User(42, "u", true);
            codec.OnPacketWrite(new MpMessage { Id = 5, TargetController = 1, IsUDP = true, Content = new MpDataObject() });
            codec.OnPacketWrite(new MpMessage { Id = 5, TargetController = 1, IsUDP = true, Content = new MpDataObject() });
            IMpDataObject packet = client.Written[1].Content;
            Assert.IsFalse(packet.ContainsKey(MpProtocolCodec.ActionIdKey));
            Assert.AreEqual(42, packet.GetInt(MpProtocolCodec.UserIdKey));
            Assert.AreEqual(1L, packet.GetLong(MpProtocolCodec.PacketIdKey));
        }

        [Test]
        public void OutOfRangeIdsOverflow()
        {
            Assert.Throws<OverflowException>(() => codec.OnPacketWrite(new MpMessage { Id = 40000, TargetController = 1, Content = new MpDataObject() }));
            Assert.Throws<OverflowException>(() => codec.OnPacketWrite(new MpMessage { Id = 1, TargetController = 256, Content = new MpDataObject() }));
            Assert.AreEqual(0, client.Written.Count);
        }

        static ByteArray Received(int controller, int action, IMpDataObject parameters, long packetId = -1)
        {
            var obj = new MpDataObject();
            obj.PutByte(MpProtocolCodec.ControllerIdKey, (byte)controller);
            obj.PutShort(MpProtocolCodec.ActionIdKey, (short)action);
            obj.PutMpObject(MpProtocolCodec.ParametersKey, parameters);
            if (packetId >= 0)
                obj.PutLong(MpProtocolCodec.PacketIdKey, packetId);
            return obj.ToBinary();
        }

        [Test]
        public void ReceivedObjectsReachTheirController()
        {
            var controller = new RecordingController(client);
            client.AddController(3, controller);
            codec.OnPacketRead(Received(3, 12, new MpDataObject()));
            codec.OnPacketRead(Received(3, 13, new MpDataObject(), 77));
            Assert.AreEqual(12, controller.Handled[0].Id);
            Assert.IsFalse(controller.Handled[0].IsUDP);
            Assert.IsTrue(controller.Handled[1].IsUDP);
            Assert.AreEqual(77L, controller.Handled[1].PacketId);
        }

        [Test]
        public void MalformedTransportObjectsAreRefused()
        {
            var e = Assert.Throws<MpError>(() => codec.OnPacketRead(Received(7, 1, new MpDataObject())));
            StringAssert.Contains("7", e.Message);
            var noController = new MpDataObject();
            noController.PutShort(MpProtocolCodec.ActionIdKey, 1);
            Assert.Throws<MpCodecError>(() => codec.OnPacketRead(noController.ToBinary()));
            var noAction = new MpDataObject();
            noAction.PutByte(MpProtocolCodec.ControllerIdKey, 1);
            var m1 = Assert.Throws<MpCodecError>(() => codec.OnPacketRead(noAction.ToBinary()));
            var m2 = Assert.Throws<MpCodecError>(() => codec.OnPacketRead(noController.ToBinary()));
            Assert.AreNotEqual(m1.Message, m2.Message);
        }

        [Test]
        public void IdsAndHandlersAreSetOnce()
        {
            var controller = new RecordingController(client);
            Assert.AreEqual(-1, controller.Id);
            controller.Id = 0;
            var e = Assert.Throws<MpError>(() => controller.Id = 1);
            StringAssert.Contains("0", e.Message);
            Assert.Throws<MpError>(() => codec.IOHandler = client);
            var fresh = new MpProtocolCodec(null, client);
            fresh.IOHandler = client;
            Assert.AreSame(client, fresh.IOHandler);
        }

        [Test]
        public void ExtensionAnswersBecomeEvents()
        {
            client.AddController(1, new MpExtensionController(client));
            var answer = new MpDataObject();
            answer.PutUtfString(MpExtensionController.CmdKey, "feed");
            var inner = new MpDataObject();
            inner.PutInt("food", 3);
            answer.PutMpObject(MpExtensionController.ParamsKey, inner);
            codec.OnPacketRead(Received(1, 13, answer));
            answer.PutInt(MpExtensionController.RoomKey, 9);
            codec.OnPacketRead(Received(1, 13, answer, 5));

            Assert.AreEqual(2, client.Events.Count);
            var first = (Hashtable)client.Events[0].Params;
            Assert.AreEqual(MpEvent.EXTENSION_RESPONSE, client.Events[0].Type);
            Assert.AreEqual("feed", first[MpExtensionController.CmdParam]);
            Assert.AreEqual(3, ((IMpDataObject)first[MpExtensionController.ParamsParam]).GetInt("food"));
            Assert.IsFalse(first.ContainsKey(MpExtensionController.SourceRoomParam));
            Assert.IsFalse(first.ContainsKey(MpExtensionController.PacketIdParam));
            var second = (Hashtable)client.Events[1].Params;
            Assert.AreEqual(9, second[MpExtensionController.SourceRoomParam]);
            Assert.AreEqual(5L, second[MpExtensionController.PacketIdParam]);
        }

        [Test]
        public void DebugLinesMaskTokensAndLoginData()
        {
            client.Facade.Debug = true;
            client.Logger.LoggingLevel = MpLogLevel.Debug;
            var lines = new List<string>();
            client.Logger.AddEventListener(MpLogLevel.Debug, e => lines.Add((string)((Hashtable)e.Params)[MpLogger.MessageKey]));
            client.Logger.AddEventListener(MpLogLevel.Info, e => lines.Add((string)((Hashtable)e.Params)[MpLogger.MessageKey]));

            var login = new MpDataObject();
            login.PutUtfString(MpProtocolTable.LoginPasswordKey, "hunter2");
            var nested = new MpDataObject();
            nested.PutUtfString(MpProtocolTable.SessionTokenKey, "secret-token");
            login.PutMpObject("inner", nested);
            codec.OnPacketWrite(new MpMessage { Id = 1, TargetController = 0, Content = login });

            client.AddController(1, new MpExtensionController(client));
            var answer = new MpDataObject();
            answer.PutUtfString(MpExtensionController.CmdKey, "c");
            answer.PutMpObject(MpExtensionController.ParamsKey, nested);
            codec.OnPacketRead(Received(1, 13, answer));

            Assert.AreEqual(2, lines.Count);
            foreach (string line in lines)
            {
                StringAssert.DoesNotContain("hunter2", line);
                StringAssert.DoesNotContain("secret-token", line);
                StringAssert.DoesNotContain(BitConverter.ToString(System.Text.Encoding.UTF8.GetBytes("hunter2")).Replace("-", " "), line);
            }
            StringAssert.Contains(MpProtocolTable.MaskedValue, lines[1]);
            Assert.AreEqual("hunter2", login.GetUtfString(MpProtocolTable.LoginPasswordKey), "the message itself is not masked");

            // A real login request: its parameter object (under the shared key) is masked in
            // the dump of the request's message, as it goes out and as a message's text.
            lines.Clear();
            var loginParameters = new MpDataObject();
            loginParameters.PutUtfString("device", "device-secret-42");
            var request = new MpLoginRequest("pet-owner", "hunter2", "garden", loginParameters);
            request.Execute(client.Facade);
            IMessage message = request.GetMessage();
            codec.OnPacketWrite(message);
            lines.Add(message.ToString());
            Assert.AreEqual(2, lines.Count);
            foreach (string line in lines)
            {
                StringAssert.DoesNotContain("device-secret-42", line);
                StringAssert.DoesNotContain(BitConverter.ToString(System.Text.Encoding.UTF8.GetBytes("device-secret-42")).Replace("-", " "), line);
            }
        }
    }
}
