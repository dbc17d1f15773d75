// The UDP channel: an initialisation handshake of up to three requests, then
// framed UDP messages. A bad datagram is logged and dropped; giving up closes
// the socket and its thread, so a later Initialize starts clean.
using System;
using System.Collections;
using Mpx.Core;
using Mpx.Entities.Data;
using Mpx.Link;
using Mpx.Logging;
using Mpx.Util;

namespace Mpx.Transport
{
    public class MpUdpManager
    {
        public static readonly string HandshakeKey = MpProtocolTable.UdpHandshakeKey;
        public static readonly string SuccessKey = MpConnectionEvent.SuccessKey;

        readonly MpClient mp;
        readonly MpConnectionClient connectionClient;
        MpUdpSocketLayer udpSocket;
        readonly MpLogger log;
        IMpTimer initTimer;
        readonly object initTimerLocker = new object();
        long packetId;
        volatile bool locked;
        volatile bool inited;
        readonly int MAX_RETRY = 3;
        readonly int RESPONSE_TIMEOUT = 3000;
        int currentAttempt = 1;

        public MpUdpManager(MpClient mp, MpConnectionClient connectionClient)
        {
            this.mp = mp;
            this.connectionClient = connectionClient;
            log = mp != null ? mp.Logger : new MpLogger(null);
        }

        public bool Inited { get { return inited; } }
        public bool IsConnected { get { return udpSocket != null && udpSocket.IsConnected; } }
        public MpUdpSocketLayer SocketLayer { get { return udpSocket; } }

        public long NextUdpPacketId()
        {
            return packetId++;
        }

        bool Debug { get { return mp != null && mp.Debug; } }

        public void Initialize(string udpAddr, int udpPort)
        {
            if (inited)
            {
                log.Warn("UDP Channel already initialized!");
                return;
            }
            if (locked)
            {
                log.Warn("UPD initialization is already in progress!");
                return;
            }
            locked = true;
            CloseSocket();
            udpSocket = new MpUdpSocketLayer(connectionClient);
            udpSocket.OnData = OnUdpData;
            udpSocket.OnError = OnUdpError;
            udpSocket.Connect(System.Net.IPAddress.Parse(udpAddr), udpPort);
            SendInitializationRequest();
            StartTimer();
        }

        public void Send(ByteArray frame)
        {
            if (!inited)
            {
                log.Warn("UDP protocol is not initialized yet. Please use the initUDP() method.");
                return;
            }
            try
            {
                udpSocket.Write(frame.Bytes);
                if (Debug)
                    log.Info("UDP Data written:", MpDumpFormatter.HexDump(frame));
            }
            catch (Exception e)
            {
                log.Warn("WriteUDP operation failed due to Error:", e.Message, e.StackTrace);
            }
        }

        public void Reset()
        {
            StopTimer();
            currentAttempt = 1;
            packetId = 0;
            locked = false;
            inited = false;
        }

        public void Disconnect()
        {
            CloseSocket();
            Reset();
        }

        void CloseSocket()
        {
            var socket = udpSocket;
            if (socket != null)
                socket.Disconnect();
        }

        void SendInitializationRequest()
        {
            var request = new MpDataObject();
            request.PutByte(MpProtocolCodec.ControllerIdKey, 1);
            request.PutByte(HandshakeKey, 1);
            request.PutLong(MpProtocolCodec.PacketIdKey, NextUdpPacketId());
            request.PutInt(MpProtocolCodec.UserIdKey, mp != null ? mp.MySelfId : -1);
            ByteArray payload = request.ToBinary();
            var frame = new ByteArray();
            frame.WriteByte((byte)PacketHeader.BinaryBit);
            frame.WriteShort(checked((short)payload.Length));
            frame.WriteBytes(payload.Bytes, 0, payload.Length);
            udpSocket.Write(frame.Bytes);
        }

        void StartTimer()
        {
            lock (initTimerLocker)
            {
                if (initTimer != null)
                    initTimer.Dispose();
                initTimer = connectionClient.Clock.CreateTimer();
                initTimer.Start(RESPONSE_TIMEOUT, OnInitTimeout);
            }
        }

        void StopTimer()
        {
            lock (initTimerLocker)
            {
                if (initTimer != null)
                    initTimer.Dispose();
                initTimer = null;
            }
        }

        void OnInitTimeout()
        {
            if (inited)
                return;
            lock (initTimerLocker)
            {
                if (initTimer == null)
                    return;
            }
            if (currentAttempt >= MAX_RETRY)
            {
                currentAttempt = 0;
                locked = false;
                // Giving up also gives back the socket and its receive thread.
                CloseSocket();
                StopTimer();
                RaiseInit(false);
                return;
            }
            currentAttempt++;
            log.Debug("UDP Init Attempt:", currentAttempt.ToString());
            SendInitializationRequest();
            StartTimer();
        }

        void RaiseInit(bool success)
        {
            var parameters = new Hashtable();
            parameters[SuccessKey] = success;
            if (mp != null)
                mp.DispatchEvent(new MpEvent(MpEvent.UDP_INIT, parameters));
        }

        // Runs on the in-thread; nothing a peer sends may escape from here.
        void OnUdpData(byte[] bytes)
        {
            try
            {
                HandleDatagram(new ByteArray(bytes));
            }
            catch (Exception e)
            {
                log.Warn("UDP datagram dropped:", e.Message);
            }
        }

        void HandleDatagram(ByteArray data)
        {
            if (data.Length <= 3)
            {
                log.Warn("Too small UDP packet. Len:", data.Length.ToString());
                return;
            }
            if (Debug)
                log.Info("UDP Data Read:", MpDumpFormatter.HexDump(data));
            int header = data.ReadByte();
            int length = data.ReadShort();
            if (length != data.BytesAvailable)
            {
                log.Warn("Insufficient UDP data. Expected:", length.ToString(), ", got:", data.BytesAvailable.ToString());
                return;
            }
            var payload = new ByteArray(data.ReadBytes(length));
            if ((header & PacketHeader.CompressedBit) != 0)
                payload.Uncompress(connectionClient.MaxMessageSize);
            MpDataObject obj = MpDataObject.NewFromBinaryData(payload);
            if (obj.ContainsKey(HandshakeKey))
            {
                if (inited)
                    return;
                StopTimer();
                locked = false;
                inited = true;
                RaiseInit(true);
                return;
            }
            connectionClient.IoHandler.Codec.OnPacketRead(obj);
        }

        void OnUdpError(string message, System.Net.Sockets.SocketError code)
        {
            log.Warn("Unexpected UDP I/O Error.", message, "[" + code + "]");
        }
    }
}
