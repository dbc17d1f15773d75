// The HTTP polling tunnel: frames posted as text requests, incoming frames
// fetched by polling. Polls are armed on the connection client's clock.
using System;
using System.Collections;
using Mpx.Core;
using Mpx.Logging;
using Mpx.Util;

namespace Mpx.Transport
{
    public class MpTunnelClient
    {
        const string UrlPrefix = "http://";
        const char Separator = '|';

        string host = "localhost";
        string url;
        volatile string sessionId;
        readonly MpEventDispatcher dispatcher;
        readonly MpLogger log;
        IMpTimer pollTimer;
        volatile bool connected;
        int port = MpProtocolTable.DefaultTunnelPort;
        bool debug;
        int pollSpeed = 300;
        readonly IMpClock clock;

        public MpTunnelClient(MpConnectionClient connectionClient)
        {
            log = connectionClient.Logger;
            debug = connectionClient.Debug;
            clock = connectionClient.Clock;
            dispatcher = new MpEventDispatcher(this);
        }

        public bool IsConnected { get { return sessionId != null; } }
        public bool IsDebug { get { return debug; } set { debug = value; } }
        public string Host { get { return host; } }
        public int Port { get { return port; } }
        public string SessionId { get { return sessionId; } }
        public MpEventDispatcher Dispatcher { get { return dispatcher; } }
        public int TimeoutMs { get; set; } = MpHttpPoster.DefaultTimeoutMs;

        public int PollSpeed
        {
            get { return pollSpeed; }
            set { pollSpeed = value >= 50 && value <= 5000 ? value : 300; }
        }

        public void Connect(string host, int port)
        {
            if (connected)
                throw new Exception("Http client is already connected");
            this.host = host;
            this.port = port;
            url = UrlPrefix + host + ":" + port + MpProtocolTable.TunnelPath;
            if (debug)
                log.Debug("[Tunnel] connecting to", url);
            SendRequest(MpProtocolTable.TunnelConnectCommand, null);
        }

        public void Send(ByteArray frame)
        {
            if (!connected)
                throw new Exception("Can't send data, the http tunnel is not connected");
            SendRequest(MpProtocolTable.TunnelDataCommand, frame);
        }

        public void Close()
        {
            Close(true);
        }

        public void Close(bool withEvent)
        {
            if (!connected)
                return;
            connected = false;
            sessionId = null;
            var timer = pollTimer;
            if (timer != null)
                timer.Dispose();
            if (withEvent)
                DispatchEvent(new MpTunnelEvent(MpTunnelEvent.DISCONNECT));
        }

        public void AddEventListener(string type, MpEventListener listener)
        {
            dispatcher.AddEventListener(type, listener);
        }

        public void DispatchEvent(BaseEvent evt)
        {
            dispatcher.DispatchEvent(evt);
        }

        // Session id, command and payload joined by '|'; absent parts are the null marker.
        public static string EncodeRequest(string session, string command, ByteArray payload)
        {
            string data = payload == null ? MpProtocolTable.TunnelNullMarker : Convert.ToBase64String(payload.Bytes, 0, payload.Length);
            return (session ?? MpProtocolTable.TunnelNullMarker) + Separator
                + (command ?? MpProtocolTable.TunnelNullMarker) + Separator + data;
        }

        void SendRequest(string command, ByteArray payload)
        {
            string request = EncodeRequest(sessionId, command, payload);
            if (debug)
                log.Debug("[Tunnel] request:", request);
            var poster = new MpHttpPoster();
            poster.TimeoutMs = TimeoutMs;
            poster.OnResponse = OnHttpResponse;
            poster.Post(new Uri(url), MpProtocolTable.TunnelParameterName, request);
        }

        void RaiseError(string message)
        {
            var parameters = new Hashtable();
            parameters[MpTunnelEvent.MessageKey] = message;
            DispatchEvent(new MpTunnelEvent(MpTunnelEvent.IO_ERROR, parameters));
        }

        void OnHttpResponse(bool error, string text)
        {
            if (error)
            {
                Close(true);
                RaiseError(text);
                return;
            }
            try
            {
                if (debug)
                    log.Debug("[Tunnel] answer:", text);
                string[] fields = text.Split(Separator);
                if (fields.Length < 2)
                    return;
                string command = fields[0], data = fields[1];
                if (command == MpProtocolTable.TunnelConnectCommand)
                {
                    sessionId = data;
                    connected = true;
                    DispatchEvent(new MpTunnelEvent(MpTunnelEvent.CONNECT));
                    Poll();
                }
                else if (command == MpProtocolTable.TunnelPollCommand)
                {
                    ByteArray received = null;
                    if (data != MpProtocolTable.TunnelNullMarker)
                        received = new ByteArray(Convert.FromBase64String(data));
                    if (connected)
                    {
                        pollTimer = clock.CreateTimer();
                        pollTimer.Start(pollSpeed, Poll);
                    }
                    if (received != null)
                    {
                        var parameters = new Hashtable();
                        parameters[MpTunnelEvent.DataKey] = received;
                        DispatchEvent(new MpTunnelEvent(MpTunnelEvent.DATA, parameters));
                    }
                }
                else if (command == MpProtocolTable.TunnelErrorCommand)
                {
                    Close(false);
                    RaiseError("Tunnel error answer from the server");
                }
            }
            catch (Exception e)
            {
                Close(false);
                RaiseError(e.Message + " " + e.StackTrace);
            }
        }

        void Poll()
        {
            if (connected)
                SendRequest(MpProtocolTable.TunnelPollCommand, null);
        }
    }
}
