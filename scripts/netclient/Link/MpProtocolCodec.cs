// Wraps outgoing messages into the keyed transport object and hands decoded
// incoming objects to the controller registered under their controller id.
using System;
using Mpx.Core;
using Mpx.Entities.Data;
using Mpx.Exceptions;
using Mpx.Logging;
using Mpx.Util;
using Mpx.Transport;

namespace Mpx.Link
{
    public class MpProtocolCodec : IMpProtocolCodec
    {
        public const string ControllerIdKey = MpProtocolTable.ControllerIdKey;
        public const string ActionIdKey = MpProtocolTable.ActionIdKey;
        public const string UserIdKey = MpProtocolTable.UserIdKey;
        public const string PacketIdKey = MpProtocolTable.PacketIdKey;
        public const string ParametersKey = MpProtocolTable.ParametersKey;

        IMpIOHandler ioHandler;
        readonly MpLogger log;
        readonly MpConnectionClient connectionClient;

        public MpProtocolCodec(IMpIOHandler ioHandler, MpConnectionClient connectionClient)
        {
            this.ioHandler = ioHandler;
            this.connectionClient = connectionClient;
            log = connectionClient == null ? null : connectionClient.Logger;
        }

        public IMpIOHandler IOHandler
        {
            get { return ioHandler; }
            set
            {
                if (ioHandler != null)
                    throw new MpError("IOHandler is already set for MpProtocolCodec");
                ioHandler = value;
            }
        }

        public void OnPacketRead(ByteArray packet)
        {
            OnPacketRead((object)MpDataObject.NewFromBinaryData(packet));
        }

        public void OnPacketRead(object packet)
        {
            DispatchRequest(packet as IMpDataObject);
        }

        public void OnPacketWrite(IMessage message)
        {
            if (connectionClient.Debug && log != null && message.Content != null)
                log.Debug("Object going out:", MpLogMask.Masked(message.Content).GetHexDump());
            message.Content = message.IsUDP ? PrepareUdpPacket(message) : PrepareTcpPacket(message);
            ioHandler.OnDataWrite(message);
        }

        IMpDataObject PrepareTcpPacket(IMessage message)
        {
            var packet = new MpDataObject();
            packet.PutByte(ControllerIdKey, Convert.ToByte(message.TargetController));
            packet.PutShort(ActionIdKey, Convert.ToInt16(message.Id));
            packet.PutMpObject(ParametersKey, message.Content);
            return packet;
        }

        IMpDataObject PrepareUdpPacket(IMessage message)
        {
            var packet = new MpDataObject();
            MpClient client = connectionClient.Client;
            packet.PutByte(ControllerIdKey, Convert.ToByte(message.TargetController));
            packet.PutInt(UserIdKey, client == null ? -1 : client.MySelfId);
            packet.PutLong(PacketIdKey, connectionClient.NextUdpPacketId());
            packet.PutMpObject(ParametersKey, message.Content);
            return packet;
        }

        void DispatchRequest(IMpDataObject requestObject)
        {
            var message = new MpMessage();
            if (requestObject == null || requestObject.IsNull(ControllerIdKey))
                throw new MpCodecError("Request rejected: no controller id in the request");
            if (requestObject.IsNull(ActionIdKey))
                throw new MpCodecError("Request rejected: no action id in the request");
            message.Id = requestObject.GetShort(ActionIdKey);
            message.Content = requestObject.GetMpObject(ParametersKey);
            message.IsUDP = requestObject.ContainsKey(PacketIdKey);
            if (message.IsUDP)
                message.PacketId = requestObject.GetLong(PacketIdKey);
            int controllerId = requestObject.GetByte(ControllerIdKey);
            IController controller = connectionClient.GetController(controllerId);
            if (controller == null)
                throw new MpError("Cannot handle server response. Unknown controller, id: " + controllerId);
            controller.HandleMessage(message);
        }
    }
}
