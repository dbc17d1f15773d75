// The transport core behind the client facade: socket layer or HTTP tunnel,
// thread manager, packet reader/writer, controllers, connection events and the
// reconnection after an unexpected loss. Time and timers come from an IMpClock.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Net;
using System.Net.Sockets;
using Mpx.Controllers;
using Mpx.Core;
using Mpx.Exceptions;
using Mpx.Link;
using Mpx.Logging;
using Mpx.Util;

namespace Mpx.Transport
{
    public class MpConnectionClient : IDisposable
    {
        public const string DefaultHost = "127.0.0.1";
        const string NotConnectedText = "Not Connected";

        MpSocketLayer socketLayer;
        MpIOHandler ioHandler;
        readonly Dictionary<int, IController> controllers = new Dictionary<int, IController>();
        readonly MpClient mp;
        string lastHost;
        readonly MpLogger log;
        MpExtensionController extController;
        MpUdpManager udpManager;
        MpEventDispatcher dispatcher;
        MpTunnelClient httpClient;
        string connectionMode;
        readonly MpThreadManager threadManager = new MpThreadManager();
        IMpTimer retryTimer;
        readonly double reconnectionDelayMillis = 1000.0;
        int compressionThreshold = 2000000;
        int maxMessageSize = 10000;
        int lastTcpPort;
        int reconnectionSeconds;
        volatile bool isReconnecting;
        DateTime firstReconnAttempt = DateTime.MinValue;
        int reconnCounter = 1;
        bool controllersInited;
        bool useTunnel;
        volatile bool tunnelConnected;
        readonly IMpClock clock;

        public MpConnectionClient(MpClient mp) : this(mp, MpSystemClock.Instance) { }
        public MpConnectionClient() : this(null, MpSystemClock.Instance) { }

        public MpConnectionClient(MpClient mp, IMpClock clock)
        {
            this.mp = mp;
            this.clock = clock;
            log = mp != null ? mp.Logger : new MpLogger(null);
        }

        public MpThreadManager ThreadManager { get { return threadManager; } }
        public string ConnectionMode { get { return connectionMode; } }
        public MpClient Mp { get { return mp; } }
        public MpClient Client { get { return mp; } }
        public IMpClock Clock { get { return clock; } }
        public MpExtensionController ExtensionController { get { return extController; } }
        public MpSocketLayer Socket { get { return socketLayer; } }
        public MpTunnelClient HttpClient { get { return httpClient; } }

        public MpIOHandler IoHandler
        {
            get { return ioHandler; }
            set
            {
                if (ioHandler != null)
                    throw new MpError("IOHandler is already set!");
                ioHandler = value;
            }
        }

        public int CompressionThreshold
        {
            get { return compressionThreshold; }
            set
            {
                if (value <= 100)
                    throw new ArgumentException("Compression threshold cannot be <= 100 bytes.");
                compressionThreshold = value;
            }
        }

        public int MaxMessageSize { get { return maxMessageSize; } set { maxMessageSize = value; } }
        public bool IsReconnecting { get { return isReconnecting; } set { isReconnecting = value; } }
        public int ReconnectionSeconds { get { return reconnectionSeconds < 0 ? 0 : reconnectionSeconds; } set { reconnectionSeconds = value; } }
        public MpEventDispatcher Dispatcher { get { return dispatcher; } set { dispatcher = value; } }
        public MpUdpManager UdpManager { get { return udpManager; } set { udpManager = value; } }

        public bool UseTunnel
        {
            get { return useTunnel; }
            set
            {
                if (tunnelConnected)
                    throw new Exception("Can't change the tunnel mode while the tunnel is connected");
                useTunnel = value;
            }
        }

        public bool IsTunnelDebug { set { if (httpClient != null) httpClient.IsDebug = value; } }

        public bool Debug { get { return mp == null || mp.Debug; } }
        public MpLogger Logger { get { return log; } }
        public MpLogger Log { get { return log; } }

        public bool Connected
        {
            get
            {
                if (useTunnel)
                    return tunnelConnected;
                return socketLayer != null && socketLayer.IsConnected;
            }
        }

        public string ConnectionIp { get { return Connected ? lastHost : NotConnectedText; } }
        public int ConnectionPort { get { return Connected ? lastTcpPort : -1; } }

        public long NextUdpPacketId() { return udpManager.NextUdpPacketId(); }

        public void Init()
        {
            if (dispatcher == null)
                dispatcher = new MpEventDispatcher(this);
            if (!controllersInited)
            {
                InitControllers();
                controllersInited = true;
            }
            if (socketLayer == null)
            {
                socketLayer = new MpTcpSocketLayer(this);
                socketLayer.OnConnect = OnSocketConnect;
                socketLayer.OnDisconnect = OnSocketClose;
                socketLayer.OnData = OnSocketData;
                socketLayer.OnError = OnSocketError;
                httpClient = new MpTunnelClient(this);
                httpClient.AddEventListener(MpTunnelEvent.CONNECT, OnTunnelConnect);
                httpClient.AddEventListener(MpTunnelEvent.DATA, OnTunnelData);
                httpClient.AddEventListener(MpTunnelEvent.DISCONNECT, OnTunnelDisconnect);
                httpClient.AddEventListener(MpTunnelEvent.IO_ERROR, OnTunnelError);
                httpClient.AddEventListener(MpTunnelEvent.OTHER_ERROR, OnTunnelError);
            }
        }

        // The system controller (id 0) is added by its owner with AddController.
        void InitControllers()
        {
            extController = new MpExtensionController(this);
            AddController(MpProtocolTable.ExtensionControllerId, extController);
        }

        public void AddController(int id, IController controller)
        {
            if (controller == null)
                throw new ArgumentException("Controller is null, it can't be added.");
            if (controllers.ContainsKey(id))
                throw new ArgumentException("A controller with id: " + id + " already exists! Controller can't be added: " + controller);
            controllers[id] = controller;
        }

        public void AddCustomController(int id, Type controllerType)
        {
            AddController(id, Activator.CreateInstance(controllerType) as IController);
        }

        public IController GetController(int id)
        {
            IController controller;
            controllers.TryGetValue(id, out controller);
            return controller;
        }

        public void Connect()
        {
            Connect(DefaultHost, MpProtocolTable.DefaultTcpPort);
        }

        public void Connect(string host, int port)
        {
            lastHost = host;
            lastTcpPort = port;
            threadManager.Start();
            if (useTunnel)
            {
                connectionMode = MpConnectionMode.HTTP;
                int rate = mp != null ? mp.TunnelPollingRate : -1;
                httpClient.PollSpeed = rate >= 0 ? rate : 750;
                httpClient.Connect(host, port);
            }
            else
            {
                IPAddress address = IPAddress.Parse(host);
                socketLayer.Connect(address, port);
                connectionMode = MpConnectionMode.SOCKET;
            }
        }

        public void Send(IMessage message)
        {
            ioHandler.Codec.OnPacketWrite(message);
        }

        public void Disconnect()
        {
            Disconnect(null);
        }

        public void Disconnect(string reason)
        {
            if (useTunnel)
                httpClient.Close();
            else
            {
                socketLayer.Disconnect(reason);
                if (udpManager != null)
                    udpManager.Disconnect();
            }
            ReleaseResources();
        }

        public void KillConnection()
        {
            if (useTunnel)
                return;
            socketLayer.Kill();
            OnSocketClose();
        }

        public void StopReconnection()
        {
            isReconnecting = false;
            firstReconnAttempt = DateTime.MinValue;
            if (socketLayer.IsConnected)
                socketLayer.Disconnect();
            HandleDisconnection();
        }

        public void Destroy()
        {
            if (socketLayer != null)
            {
                socketLayer.OnConnect = null;
                socketLayer.OnDisconnect = null;
                socketLayer.OnData = null;
                socketLayer.OnError = null;
                if (socketLayer.IsConnected)
                    socketLayer.Disconnect();
                socketLayer = null;
            }
            if (retryTimer != null)
                retryTimer.Dispose();
            if (udpManager != null)
                udpManager.Disconnect();
            threadManager.Stop();
        }

        // For using blocks: the same as Destroy.
        public void Dispose() { Destroy(); }

        public void AddEventListener(string type, MpEventListener listener)
        {
            dispatcher.AddEventListener(type, listener);
        }

        public void DispatchEvent(BaseEvent evt)
        {
            dispatcher.DispatchEvent(evt);
        }

        void Raise(string type, Hashtable parameters)
        {
            DispatchEvent(new MpConnectionEvent(type, parameters ?? new Hashtable()));
        }

        static Hashtable Params(params object[] pairs)
        {
            var table = new Hashtable();
            for (int i = 0; i + 1 < pairs.Length; i += 2)
                table[pairs[i]] = pairs[i + 1];
            return table;
        }

        void OnSocketConnect()
        {
            if (ioHandler != null)
                ioHandler.ResetReader();
            Raise(MpConnectionEvent.CONNECT, Params(MpConnectionEvent.SuccessKey, true, MpConnectionEvent.ReconnectionKey, isReconnecting));
        }

        void OnSocketData(byte[] data)
        {
            try
            {
                ioHandler.OnDataRead(new ByteArray(data));
            }
            catch (Exception e)
            {
                log.Error("## SocketDataError:", e.Message);
                Raise(MpConnectionEvent.DATA_ERROR, Params(MpConnectionEvent.MessageKey, e.ToString()));
                // A length that cannot be trusted leaves no frame boundary to resume at.
                if (e is MpCodecError)
                    KillConnection();
            }
        }

        void OnSocketError(string message, SocketError code)
        {
            if (isReconnecting)
            {
                Reconnect();
                return;
            }
            Raise(MpConnectionEvent.IO_ERROR, Params(MpConnectionEvent.MessageKey, message + " ==> " + code));
        }

        void OnSocketClose()
        {
            if (ReconnectionSeconds == 0)
            {
                firstReconnAttempt = DateTime.MinValue;
                HandleDisconnection();
                return;
            }
            if (isReconnecting)
            {
                Reconnect();
                return;
            }
            isReconnecting = true;
            firstReconnAttempt = clock.Now;
            reconnCounter = 1;
            Raise(MpConnectionEvent.RECONNECTION_TRY, null);
            Reconnect();
        }

        void Reconnect()
        {
            if (!isReconnecting)
                return;
            TimeSpan remaining = firstReconnAttempt.AddSeconds(ReconnectionSeconds) - clock.Now;
            if (remaining > TimeSpan.Zero)
            {
                log.Info("Reconnection attempt:", reconnCounter.ToString(), "- time left:",
                    (remaining.Ticks / 10000000f).ToString(System.Globalization.CultureInfo.InvariantCulture), "sec.");
                SetTimer();
                reconnCounter++;
            }
            else
                HandleDisconnection();
        }

        void SetTimer()
        {
            if (retryTimer == null)
                retryTimer = clock.CreateTimer();
            retryTimer.Start((int)reconnectionDelayMillis, OnRetryTimerElapsed);
        }

        void OnRetryTimerElapsed()
        {
            retryTimer.Stop();
            MpSocketLayer socket = socketLayer;
            if (socket != null && isReconnecting)
                socket.Connect(IPAddress.Parse(lastHost), lastTcpPort);
        }

        // Resources go first: a listener that connects again at once must find the
        // thread manager stopped, so that its Connect starts a fresh pair of threads.
        void HandleDisconnection()
        {
            ReleaseResources();
            Raise(MpConnectionEvent.DISCONNECT, Params(MpConnectionEvent.ReasonKey, MpConnectionEvent.UnknownReason));
        }

        public void ReleaseResources()
        {
            threadManager.Stop();
            if (udpManager != null && udpManager.Inited)
                udpManager.Disconnect();
        }

        // A frame written while nothing is connected is reported, not dropped silently.
        internal void ReportDroppedFrame(int length)
        {
            log.Error("Frame of", length.ToString(), "bytes dropped: not connected");
            Raise(MpConnectionEvent.DATA_ERROR, Params(MpConnectionEvent.MessageKey,
                "Frame of " + length + " bytes dropped: not connected"));
        }

        void OnTunnelConnect(BaseEvent evt)
        {
            tunnelConnected = true;
            if (ioHandler != null)
                ioHandler.ResetReader();
            Raise(MpConnectionEvent.CONNECT, Params(MpConnectionEvent.SuccessKey, true, MpConnectionEvent.ReconnectionKey, false));
        }

        void OnTunnelData(BaseEvent evt)
        {
            var data = (ByteArray)((Hashtable)evt.Params)[MpTunnelEvent.DataKey];
            ioHandler.OnDataRead(data);
        }

        void OnTunnelDisconnect(BaseEvent evt)
        {
            tunnelConnected = false;
            useTunnel = false;
        }

        void OnTunnelError(BaseEvent evt)
        {
            var message = (string)((Hashtable)evt.Params)[MpTunnelEvent.MessageKey];
            log.Error("## ConnectionError:", message);
            Raise(MpConnectionEvent.IO_ERROR, Params(MpConnectionEvent.MessageKey, message));
        }
    }
}
