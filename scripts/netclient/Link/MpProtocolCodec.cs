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
        public static readonly string CONTROLLER_ID = MpProtocolTable.ControllerIdKey;
        public static readonly string ACTION_ID = MpProtocolTable.ActionIdKey;
        public static readonly string USER_ID = MpProtocolTable.UserIdKey;
        public static readonly string UDP_PACKET_ID = MpProtocolTable.PacketIdKey;
        public static readonly string PARAM_ID = MpProtocolTable.ParametersKey;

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
            packet.PutByte(CONTROLLER_ID, Convert.ToByte(message.TargetController));
            packet.PutShort(ACTION_ID, Convert.ToInt16(message.Id));
            packet.PutMpObject(PARAM_ID, message.Content);
            return packet;
        }

        IMpDataObject PrepareUdpPacket(IMessage message)
        {
            var packet = new MpDataObject();
            MpClient client = connectionClient.Client;
            packet.PutByte(CONTROLLER_ID, Convert.ToByte(message.TargetController));
            packet.PutInt(USER_ID, client == null ? -1 : client.MySelfId);
            packet.PutLong(UDP_PACKET_ID, connectionClient.NextUdpPacketId());
            packet.PutMpObject(PARAM_ID, message.Content);
            return packet;
        }

        void DispatchRequest(IMpDataObject requestObject)
        {
            var message = new MpMessage();
            if (requestObject == null || requestObject.IsNull(CONTROLLER_ID))
                throw new MpCodecError("Request rejected: no controller id in the request");
            if (requestObject.IsNull(ACTION_ID))
                throw new MpCodecError("Request rejected: no action id in the request");
            message.Id = requestObject.GetShort(ACTION_ID);
            message.Content = requestObject.GetMpObject(PARAM_ID);
            message.IsUDP = requestObject.ContainsKey(UDP_PACKET_ID);
            if (message.IsUDP)
                message.PacketId = requestObject.GetLong(UDP_PACKET_ID);
            int controllerId = requestObject.GetByte(CONTROLLER_ID);
            IController controller = connectionClient.GetController(controllerId);
            if (controller == null)
                throw new MpError("Cannot handle server response. Unknown controller, id: " + controllerId);
            controller.HandleMessage(message);
        }
    }
}
