// Cuts the incoming byte stream into frames with a five-state reader and turns
// outgoing messages into frames for the out-thread. Incoming lengths are checked
// against the largest message the client accepts, and so is inflating.
using System;
using Mpx.Core;
using Mpx.Entities.Data;
using Mpx.Exceptions;
using Mpx.Link;
using Mpx.Logging;
using Mpx.Util;

namespace Mpx.Transport
{
    public class MpIOHandler : IMpIOHandlerReader
    {
        public const int SHORT_BYTE_SIZE = 2;
        public const int INT_BYTE_SIZE = 4;

        readonly ByteArray EMPTY_BUFFER = new ByteArray();
        readonly MpConnectionClient connectionClient;
        readonly MpLogger log;
        MpPendingPacket pendingPacket;
        readonly MpProtocolCodec protocolCodec;
        MpFsm fsm;
        int skipBytes;

        public MpIOHandler(MpConnectionClient connectionClient)
        {
            this.connectionClient = connectionClient;
            log = connectionClient.Logger;
            protocolCodec = new MpProtocolCodec(this, connectionClient);
            InitStates();
        }

        void InitStates()
        {
            var machine = new MpFsm();
            machine.AddAllStates(typeof(MpReadState));
            machine.AddStateTransition((int)MpReadState.AwaitingNewPacket, (int)MpReadState.AwaitingDataSize, (int)MpReadTransition.HeaderReceived);
            machine.AddStateTransition((int)MpReadState.AwaitingDataSize, (int)MpReadState.AwaitingData, (int)MpReadTransition.SizeReceived);
            machine.AddStateTransition((int)MpReadState.AwaitingDataSize, (int)MpReadState.AwaitingDataSizeFragment, (int)MpReadTransition.IncompleteSize);
            machine.AddStateTransition((int)MpReadState.AwaitingDataSizeFragment, (int)MpReadState.AwaitingData, (int)MpReadTransition.WholeSizeReceived);
            machine.AddStateTransition((int)MpReadState.AwaitingData, (int)MpReadState.AwaitingNewPacket, (int)MpReadTransition.PacketFinished);
            machine.AddStateTransition((int)MpReadState.AwaitingData, (int)MpReadState.InvalidData, (int)MpReadTransition.InvalidData);
            machine.AddStateTransition((int)MpReadState.InvalidData, (int)MpReadState.AwaitingNewPacket, (int)MpReadTransition.InvalidDataFinished);
            machine.SetCurrentState((int)MpReadState.AwaitingNewPacket);
            fsm = machine;
        }

        public IMpProtocolCodec Codec { get { return protocolCodec; } }
        public int ReadState { get { return fsm.GetCurrentState(); } }

        // A new connection starts with a fresh reader: a frame cut off by the last
        // disconnection does not leak into the next.
        internal void ResetReader()
        {
            InitStates();
            pendingPacket = null;
            skipBytes = 0;
        }

        bool Debugging { get { return connectionClient.Debug && log != null; } }

        public void OnDataRead(ByteArray data)
        {
            if (data.Length == 0)
                throw new MpError("Unexpected empty packet data: no readable bytes available!");
            if (Debugging)
            {
                if (data.Length > 1024)
                    log.Info("Data Read: Size > 1024, dump omitted");
                else
                    log.Info("Data Read:", MpDumpFormatter.HexDump(data));
            }
            data.Position = 0;
            while (data.Length > 0)
            {
                switch ((MpReadState)ReadState)
                {
                    case MpReadState.AwaitingNewPacket: data = HandleNewPacket(data); break;
                    case MpReadState.AwaitingDataSize: data = HandleDataSize(data); break;
                    case MpReadState.AwaitingDataSizeFragment: data = HandleDataSizeFragment(data); break;
                    case MpReadState.AwaitingData: data = HandlePacketData(data); break;
                    default: data = HandleInvalidData(data); break;
                }
            }
        }

        ByteArray HandleNewPacket(ByteArray data)
        {
            int headerByte = data.ReadByte();
            if ((headerByte & PacketHeader.BinaryBit) == 0)
                throw new MpError("Unexpected header byte: " + headerByte + "\n" + MpDumpFormatter.HexDump(data));
            pendingPacket = new MpPendingPacket(PacketHeader.FromBinary(headerByte));
            fsm.ApplyTransition((int)MpReadTransition.HeaderReceived);
            return ResizeByteArray(data, 1, data.Length - 1);
        }

        int LengthWidth { get { return pendingPacket.Header.BigSized ? INT_BYTE_SIZE : SHORT_BYTE_SIZE; } }

        // Lengths come from the peer: a negative one or one above the largest
        // message accepted ends the connection instead of an allocation.
        int CheckedLength(ByteArray data)
        {
            int length = pendingPacket.Header.BigSized ? data.ReadInt() : data.ReadUShort();
            int limit = connectionClient.MaxMessageSize;
            if (length < 0 || length > limit)
            {
                ResetReader();
                throw new MpCodecError("Frame length " + length + " outside 0 to the maximum message size " + limit);
            }
            return length;
        }

        ByteArray HandleDataSize(ByteArray data)
        {
            int width = LengthWidth;
            if (data.Length >= width)
            {
                pendingPacket.Header.ExpectedLength = CheckedLength(data);
                if (Debugging)
                    log.Debug("Data size is", pendingPacket.Header.ExpectedLength.ToString());
                fsm.ApplyTransition((int)MpReadTransition.SizeReceived);
                return ResizeByteArray(data, width, data.Length - width);
            }
            pendingPacket.Buffer.WriteBytes(data.Bytes, 0, data.Length);
            fsm.ApplyTransition((int)MpReadTransition.IncompleteSize);
            return EMPTY_BUFFER;
        }

        ByteArray HandleDataSizeFragment(ByteArray data)
        {
            int width = LengthWidth;
            int needed = width - pendingPacket.Buffer.Length;
            if (data.Length < needed)
            {
                pendingPacket.Buffer.WriteBytes(data.Bytes, 0, data.Length);
                return EMPTY_BUFFER;
            }
            pendingPacket.Buffer.WriteBytes(data.Bytes, 0, needed);
            var size = new ByteArray();
            size.WriteBytes(pendingPacket.Buffer.Bytes, 0, width);
            pendingPacket.Header.ExpectedLength = CheckedLength(size);
            pendingPacket.Buffer = new ByteArray();
            pendingPacket.Buffer.Compressed = pendingPacket.Header.Compressed;
            fsm.ApplyTransition((int)MpReadTransition.WholeSizeReceived);
            return data.Length > needed ? ResizeByteArray(data, needed, data.Length - needed) : EMPTY_BUFFER;
        }

        ByteArray HandlePacketData(ByteArray data)
        {
            int remaining = pendingPacket.Header.ExpectedLength - pendingPacket.Buffer.Length;
            bool more = data.Length > remaining;
            try
            {
                if (data.Length < remaining)
                {
                    pendingPacket.Buffer.WriteBytes(data.Bytes, 0, data.Length);
                    if (Debugging)
                        log.Debug("Data still missing:", (remaining - data.Length).ToString());
                }
                else
                {
                    pendingPacket.Buffer.WriteBytes(data.Bytes, 0, remaining);
                    ByteArray payload = pendingPacket.Buffer;
                    if (pendingPacket.Header.Compressed)
                        payload.Uncompress(connectionClient.MaxMessageSize);
                    protocolCodec.OnPacketRead(payload);
                    fsm.ApplyTransition((int)MpReadTransition.PacketFinished);
                }
            }
            catch (Exception e)
            {
                if (log != null)
                    log.Error("Error handling data:", e.Message, e.StackTrace);
                skipBytes = remaining;
                fsm.ApplyTransition((int)MpReadTransition.InvalidData);
                return ResizeByteArray(data, 0, data.Length);
            }
            return more ? ResizeByteArray(data, remaining, data.Length - remaining) : EMPTY_BUFFER;
        }

        ByteArray HandleInvalidData(ByteArray data)
        {
            if (skipBytes == 0)
            {
                fsm.ApplyTransition((int)MpReadTransition.InvalidDataFinished);
                return data;
            }
            int drop = Math.Min(data.Length, skipBytes);
            skipBytes -= drop;
            return drop == data.Length ? EMPTY_BUFFER : ResizeByteArray(data, drop, data.Length - drop);
        }

        public ByteArray ResizeByteArray(ByteArray array, int position, int length)
        {
            var copy = new byte[length];
            Buffer.BlockCopy(array.Bytes, position, copy, 0, length);
            return new ByteArray(copy);
        }

        public void OnDataWrite(IMessage message)
        {
            ByteArray payload = message.Content.ToBinary();
            int limit = connectionClient.MaxMessageSize;
            if (payload.Length > limit)
                throw new MpCodecError("Message size is too big: " + payload.Length + ", the server limit is: " + limit);
            var header = new PacketHeader(message.IsEncrypted, payload.Length > connectionClient.CompressionThreshold,
                connectionClient.UseTunnel, payload.Length > 65535);
            if (Debugging)
                log.Info("Data written:", MpLogMask.Masked(message.Content).GetHexDump());
            connectionClient.ThreadManager.EnqueueSend(WritePacket, header, payload, message.IsUDP);
        }

        // Runs on the out-thread. The length field is sized for the bytes actually written.
        public void WritePacket(PacketHeader header, ByteArray payload, bool udp)
        {
            if (header.Compressed)
                payload.Compress();
            header.BigSized = payload.Length > 65535;
            var frame = new ByteArray();
            frame.WriteByte(header.Encode());
            if (header.BigSized)
                frame.WriteInt(payload.Length);
            else
                frame.WriteUShort(checked((ushort)payload.Length));
            frame.WriteBytes(payload.Bytes, 0, payload.Length);

            if (connectionClient.UseTunnel)
                connectionClient.HttpClient.Send(frame);
            else if (connectionClient.Socket != null && connectionClient.Socket.IsConnected)
            {
                if (udp && connectionClient.UdpManager != null)
                    connectionClient.UdpManager.Send(frame);
                else
                    connectionClient.Socket.Write(frame.Bytes);
            }
            else
                connectionClient.ReportDroppedFrame(frame.Length);
        }
    }
}
