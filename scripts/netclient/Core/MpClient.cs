// The client facade: owns the connection client, the model managers, the
// logger and the event queue. Events raised on the library's threads wait in
// the queue until the game drains it on its own thread.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Net;
using System.Net.Sockets;
using Mpx.Config;
using Mpx.Controllers;
using Mpx.Entities;
using Mpx.Entities.Data;
using Mpx.Entities.Managers;
using Mpx.Exceptions;
using Mpx.Link;
using Mpx.Logging;
using Mpx.Requests;
using Mpx.Transport;
using Mpx.Util;

namespace Mpx.Core
{
    public class MpClient : IMpLogOwner, IDisposable
    {
        const string DefaultClientDetails = "Norva:1";
        const string DefaultConfigFile = "mp-config.xml";
        const string VersionSeparator = ".";
        // The platform timer's default interval.
        const int DisconnectLaterDelayMs = 100;

        // Event parameter keys of the facade's own events.
        public const string SuccessKey = "success";
        public const string ErrorMessageKey = MpSystemController.ParamErrorMessage;
        public const string ErrorCodeKey = MpSystemController.ParamErrorCode;
        public const string ReasonKey = "reason";
        public const string ConfigKey = "config";

        MpConnectionClient connection;
        string clientDetails = DefaultClientDetails;
        MpLagMonitor lagMonitor;
        User currentUser;
        string sessionToken;
        Room lastJoinedRoom;
        readonly MpLogger logger;
        MpGlobalUserManager userManager;
        MpRoomManager roomManager;
        MpBuddyManager buddyManager;
        MpConfigData config;
        string currentZone;
        string lastHost;
        MpEventDispatcher dispatcher;
        readonly object queueLock = new object();
        List<BaseEvent> eventQueue = new List<BaseEvent>();
        IMpTimer disconnectTimer;
        readonly int versionMajor = 1, versionMinor = 5, versionBuild = 2;
        bool useHttpTunnel = true;
        volatile bool isJoining;
        bool isInitialized;
        bool debug;
        bool queueEvents = true;
        volatile bool isConnecting;
        bool connectAfterConfigLoad;
        int httpFallbackAttempts;
        readonly object modelLock = new object();
        readonly IMpClock clock;

        public MpClient() : this(false) { }
        public MpClient(bool debug) : this(debug, MpSystemClock.Instance) { }

        public MpClient(bool debug, IMpClock clock)
        {
            this.clock = clock;
            logger = new MpLogger(this);
            if (debug)
                logger.LoggingLevel = MpLogLevel.Debug;
            this.debug = debug;
            Initialize();
        }

        void Initialize()
        {
            if (isInitialized)
                return;
            if (dispatcher == null)
                dispatcher = new MpEventDispatcher(this);
            connection = new MpConnectionClient(this, clock);
            connection.IoHandler = new MpIOHandler(connection);
            connection.Init();
            connection.AddController(MpProtocolTable.SystemControllerId, new MpSystemController(connection));
            connection.AddEventListener(MpConnectionEvent.CONNECT, OnConnectionOpened);
            connection.AddEventListener(MpConnectionEvent.DISCONNECT, OnConnectionClosed);
            connection.AddEventListener(MpConnectionEvent.RECONNECTION_TRY, OnReconnectionTry);
            connection.AddEventListener(MpConnectionEvent.IO_ERROR, OnIoError);
            connection.AddEventListener(MpConnectionEvent.OTHER_ERROR, OnSecurityError);
            connection.AddEventListener(MpConnectionEvent.DATA_ERROR, OnDataError);
            isInitialized = true;
            Reset();
        }

        void Reset()
        {
            httpFallbackAttempts = 0;
            lock (modelLock)
            {
                userManager = new MpGlobalUserManager(this);
                roomManager = new MpRoomManager(this);
                buddyManager = new MpBuddyManager(this);
                isJoining = false;
                currentZone = null;
                lastJoinedRoom = null;
                sessionToken = null;
                currentUser = null;
            }
            if (lagMonitor != null)
                lagMonitor.Destroy();
        }

        // Properties.
        public bool IsConnected { get { return connection != null && connection.Connected; } }
        public string ConnectionMode { get { return connection.ConnectionMode; } }
        public string CurrentIp { get { return connection.ConnectionIp; } }
        public int CurrentPort { get { return connection.ConnectionPort; } }
        public int CompressionThreshold { get { return connection.CompressionThreshold; } }
        public int MaxMessageSize { get { return connection.MaxMessageSize; } }
        public bool UdpAvailable { get { return connection.UdpManager != null && connection.UdpManager.Inited; } }
        public string SessionToken { get { return sessionToken; } }
        public string CurrentZone { get { return currentZone; } }
        public MpLogger Logger { get { return logger; } }
        public MpConfigData Config { get { return config; } }
        public MpLagMonitor LagMonitor { get { return lagMonitor; } }
        public MpGlobalUserManager UserManager { get { return userManager; } }
        public MpRoomManager RoomManager { get { return roomManager; } }
        public MpBuddyManager BuddyManager { get { return buddyManager; } }
        public MpEventDispatcher Dispatcher { get { return dispatcher; } }
        public MpConnectionClient Connection { get { return connection; } }
        public IMpClock Clock { get { return clock; } }
        public bool Debug { get { return debug; } set { debug = value; } }
        public bool QueueEvents { get { return queueEvents; } set { queueEvents = value; } }
        public bool IsJoining { get { return isJoining; } set { isJoining = value; } }
        public bool UseHttpTunnel { get { return useHttpTunnel; } set { useHttpTunnel = value; } }
        public bool IsConnecting { get { return isConnecting; } }
        public string LastHost { get { return lastHost; } }
        public User MySelf { get { return currentUser; } set { currentUser = value; } }
        public Room LastJoinedRoom { get { return lastJoinedRoom; } set { lastJoinedRoom = value; } }
        public int MySelfId { get { User me = currentUser; return me == null ? -1 : me.Id; } }
        public int TunnelPollingRate { get { return config == null ? -1 : config.HttpPollRate; } }
        public object ModelLock { get { return modelLock; } }

        public int ReconnectionSeconds
        {
            get { return connection.ReconnectionSeconds; }
            set { connection.ReconnectionSeconds = value; }
        }

        public List<Room> GetJoinedRooms() { return roomManager.GetJoinedRooms(); }

        public void AddJoinedRoom(Room room)
        {
            if (roomManager.ContainsRoom(room.Id))
                throw new MpError("Unexpected: joined room already exists for user: " + (currentUser == null ? null : currentUser.Name) + ", room: " + room);
            roomManager.AddRoom(room);
            lastJoinedRoom = room;
        }

        public void RemoveJoinedRoom(Room room)
        {
            roomManager.RemoveRoom(room);
            List<Room> joined = GetJoinedRooms();
            if (joined.Count > 0)
                lastJoinedRoom = joined[joined.Count - 1];
        }
        public Room GetRoomById(int id) { return roomManager.GetRoomById(id); }
        public Room GetRoomByName(string name) { return roomManager.GetRoomByName(name); }
        public List<Room> GetRoomListFromGroup(string groupId) { return roomManager.GetRoomListFromGroup(groupId); }

        public string GetVersion()
        {
            return versionMajor + VersionSeparator + versionMinor + VersionSeparator + versionBuild;
        }

        // Connecting.
        public void Connect() { Connect(null, -1); }
        public void Connect(string host) { Connect(host, -1); }

        public void Connect(MpConfigData configData)
        {
            ApplyConfig(configData);
            Connect(configData.Host, configData.Port);
        }

        public void Connect(string host, int port)
        {
            if (IsConnected)
            {
                logger.Warn("Already connected");
                return;
            }
            if (isConnecting)
            {
                logger.Warn("A connection attempt is already in progress");
                return;
            }
            if (config != null)
            {
                if (host == null)
                    host = config.Host;
                if (port == -1)
                    port = config.Port;
            }
            if (string.IsNullOrEmpty(host))
                throw new ArgumentException("Invalid connection host name / IP address");
            if (port < 0 || port > 65535)
                throw new ArgumentException("Invalid connection port");
            string address = Resolve(host, "Failed to connect: ", MpEvent.CONNECTION);
            if (address == null)
                return;
            lastHost = address;
            isConnecting = true;
            httpFallbackAttempts = 0;
            connection.Connect(address, port);
        }

        // The numeric address of a host, or null after an error line and a failed event.
        string Resolve(string host, string middle, string failureEvent)
        {
            IPAddress address;
            if (IPAddress.TryParse(host, out address))
                return address.ToString();
            try
            {
                return Dns.GetHostAddresses(host)[0].ToString();
            }
            catch (Exception e)
            {
                string text = "Failed to resolve host " + host + ". " + middle + e.Message;
                logger.Error(text);
                var parameters = new Hashtable();
                parameters[SuccessKey] = false;
                parameters[ErrorMessageKey] = text;
                DispatchEvent(new MpEvent(failureEvent, parameters));
                return null;
            }
        }

        public void Disconnect()
        {
            if (!IsConnected)
            {
                logger.Info("You are not connected");
                return;
            }
            if (connection.ReconnectionSeconds > 0)
                Send(new MpManualDisconnectionRequest());
            HandleClientDisconnection(MpDisconnectionReason.MANUAL);
        }

        public void DisconnectLater()
        {
            if (disconnectTimer == null)
                disconnectTimer = clock.CreateTimer();
            disconnectTimer.Start(DisconnectLaterDelayMs, () =>
            {
                disconnectTimer.Stop();
                connection.Disconnect(MpDisconnectionReason.MANUAL);
            });
        }

        public void AbortConnection()
        {
            connection.ReconnectionSeconds = 0;
            connection.KillConnection();
        }

        // Shuts the connection client's threads down for good.
        public void Destroy()
        {
            if (lagMonitor != null)
                lagMonitor.Destroy();
            if (disconnectTimer != null)
                disconnectTimer.Dispose();
            connection.Destroy();
        }

        // For using blocks: the same as Destroy.
        public void Dispose() { Destroy(); }

        public void OpenUdp() { OpenUdp(null, -1); }
        public void OpenUdp(string host) { OpenUdp(host, -1); }

        public void OpenUdp(string host, int port)
        {
            if (!IsConnected)
            {
                logger.Warn("You must be connected to a server before initializing the UDP protocol");
                return;
            }
            if (config != null)
            {
                if (host == null)
                    host = config.UdpHost;
                if (port == -1)
                    port = config.UdpPort;
            }
            if (string.IsNullOrEmpty(host))
                throw new ArgumentException("Invalid UDP host name / IP address");
            if (port < 0 || port > 65535)
                throw new ArgumentException("Invalid UDP port");
            string address = Resolve(host, "Failed to open UDP: ", MpEvent.UDP_INIT);
            if (address == null)
                return;
            if (connection.UdpManager == null || !connection.UdpManager.Inited)
                connection.UdpManager = new MpUdpManager(this, connection);
            connection.UdpManager.Initialize(address, port);
        }

        // Sending.
        public void Send(IMpRequest request)
        {
            if (!IsConnected)
            {
                logger.Warn("You are not connected. Request cannot be sent:", request.ToString());
                return;
            }
            bool join = request is MpJoinRoomRequest;
            if (join)
            {
                if (isJoining)
                    return;
                isJoining = true;
            }
            try
            {
                request.Validate(this);
                request.Execute(this);
                connection.Send(request.GetMessage());
                return;
            }
            catch (MpValidationError e)
            {
                string text = e.Message;
                foreach (string error in e.Errors)
                    text += "\t" + error + "\n";
                logger.Warn(text);
            }
            catch (Exception e)
            {
                logger.Warn(e.Message);
            }
            // A join that was never sent gets no reply to clear the flag.
            if (join)
                isJoining = false;
        }

        // Events.
        public void AddListener(string type, MpEventListener listener) { dispatcher.AddEventListener(type, listener); }
        public void RemoveListener(string type, MpEventListener listener) { dispatcher.RemoveEventListener(type, listener); }
        public void RemoveAllListeners() { dispatcher.RemoveAll(); }
        void IMpLogOwner.AddEventListener(string type, MpEventListener listener) { AddListener(type, listener); }

        public void AddLogListener(MpLogLevel level, MpEventListener listener)
        {
            AddListener(MpLogger.GetEventType(level), listener);
            logger.EnableEventDispatching = true;
        }

        public void DispatchEvent(BaseEvent evt)
        {
            if (queueEvents)
                EnqueueEvent(evt);
            else
                dispatcher.DispatchEvent(evt);
        }

        void EnqueueEvent(BaseEvent evt)
        {
            lock (queueLock)
                eventQueue.Add(evt);
        }

        // Runs the listeners of every queued event on the calling thread, in the
        // order raised. A listener that throws is logged; the batch goes on.
        public void DrainEventQueue()
        {
            if (!queueEvents)
                return;
            List<BaseEvent> batch;
            lock (queueLock)
            {
                if (eventQueue.Count == 0)
                    return;
                batch = eventQueue;
                eventQueue = new List<BaseEvent>();
            }
            foreach (BaseEvent evt in batch)
                dispatcher.DispatchEvent(evt, OnListenerError);
        }

        void OnListenerError(BaseEvent evt, Exception e)
        {
            logger.Error("Listener of " + evt.Type + " failed:", e.ToString());
        }

        Hashtable Parameters(params object[] pairs)
        {
            var table = new Hashtable();
            for (int i = 0; i + 1 < pairs.Length; i += 2)
                table[pairs[i]] = pairs[i + 1];
            return table;
        }

        void Raise(string type, params object[] pairs)
        {
            DispatchEvent(new MpEvent(type, Parameters(pairs)));
        }

        // Connection client events.
        void OnConnectionOpened(BaseEvent evt)
        {
            var parameters = (Hashtable)evt.Params;
            if ((bool)parameters[MpConnectionEvent.SuccessKey])
                SendHandshake((bool)parameters[MpConnectionEvent.ReconnectionKey]);
            else
            {
                logger.Warn("Connection attempt failed");
                HandleConnectionProblem(evt);
            }
        }

        void SendHandshake(bool isReconnection)
        {
            Send(new MpHandshakeRequest(GetVersion(), isReconnection ? sessionToken : null, clientDetails));
        }

        void HandleConnectionProblem(BaseEvent evt)
        {
            if (isConnecting && useHttpTunnel && httpFallbackAttempts < 3)
            {
                // The event goes first: a tunnel that fails at once re-enters here.
                httpFallbackAttempts++;
                Raise(MpEvent.CONNECTION_ATTEMPT_HTTP);
                connection.UseTunnel = true;
                connection.Connect(lastHost, config == null ? MpProtocolTable.DefaultTunnelPort : config.HttpPort);
                return;
            }
            // Everything is released before the event: a listener that connects
            // again at once must not be refused as still connecting, nor have its
            // fresh thread manager stopped by this late clean-up.
            connection.UseTunnel = false;
            httpFallbackAttempts = 0;
            connection.ReleaseResources();
            isConnecting = false;
            var parameters = evt is MpConnectionEvent ? (Hashtable)evt.Params : null;
            Raise(MpEvent.CONNECTION, SuccessKey, false,
                ErrorMessageKey, parameters == null ? null : parameters[MpConnectionEvent.MessageKey]);
        }

        void OnConnectionClosed(BaseEvent evt)
        {
            Reset();
            Raise(MpEvent.CONNECTION_LOST, ReasonKey, ((Hashtable)evt.Params)[MpConnectionEvent.ReasonKey]);
        }

        void OnReconnectionTry(BaseEvent evt) { Raise(MpEvent.CONNECTION_RETRY); }

        void OnDataError(BaseEvent evt)
        {
            Raise(MpEvent.SOCKET_ERROR, ErrorMessageKey, ((Hashtable)evt.Params)[MpConnectionEvent.MessageKey]);
        }

        void OnIoError(BaseEvent evt)
        {
            if (isConnecting)
                HandleConnectionProblem(evt);
        }

        void OnSecurityError(BaseEvent evt)
        {
            if (isConnecting)
                HandleConnectionProblem(evt);
        }

        // Called by the system controller.
        public void HandleHandshake(BaseEvent evt)
        {
            var message = (IMpDataObject)((Hashtable)evt.Params)[MpSystemController.ParamMessage];
            if (message.IsNull(MpRequestBase.ErrorCodeKey))
            {
                sessionToken = message.GetUtfString(MpHandshakeRequest.SessionTokenKey);
                connection.CompressionThreshold = message.GetInt(MpHandshakeRequest.CompressionThresholdKey);
                connection.MaxMessageSize = message.GetInt(MpHandshakeRequest.MaxMessageSizeKey);
                if (debug)
                    logger.Debug(string.Format("Handshake response: tk => {0}, ct => {1}",
                        MpProtocolTable.MaskedValue, connection.CompressionThreshold));
                if (connection.IsReconnecting)
                {
                    connection.IsReconnecting = false;
                    Raise(MpEvent.CONNECTION_RESUME);
                }
                else
                {
                    isConnecting = false;
                    Raise(MpEvent.CONNECTION, SuccessKey, true);
                }
                return;
            }
            short code = message.GetShort(MpRequestBase.ErrorCodeKey);
            string text = MpErrorCodes.GetErrorMessage(code, (object[])message.GetUtfStringArray(MpRequestBase.ErrorParamsKey));
            Raise(MpEvent.CONNECTION, SuccessKey, false, ErrorMessageKey, text, ErrorCodeKey, code);
        }

        public void HandleLogin(BaseEvent evt)
        {
            currentZone = ((Hashtable)evt.Params)[MpSystemController.ParamZone] as string;
        }

        public void HandleLogout()
        {
            if (lagMonitor != null && lagMonitor.IsRunning)
                lagMonitor.Stop();
            lock (modelLock)
            {
                userManager = new MpGlobalUserManager(this);
                roomManager = new MpRoomManager(this);
                isJoining = false;
                lastJoinedRoom = null;
                currentZone = null;
                currentUser = null;
            }
        }

        public void HandleClientDisconnection(string reason)
        {
            connection.ReconnectionSeconds = 0;
            connection.Disconnect(reason);
            Reset();
            if (reason != null)
                Raise(MpEvent.CONNECTION_LOST, ReasonKey, reason);
        }

        public void HandleReconnectionFailure()
        {
            connection.ReconnectionSeconds = 0;
            connection.StopReconnection();
        }

        public int OnPingPong()
        {
            MpLagMonitor monitor = lagMonitor;
            return monitor == null ? 0 : monitor.OnPingReply();
        }

        public string GetErrorMessage(int code, string[] parameters)
        {
            return MpErrorCodes.GetErrorMessage(code, (object[])parameters);
        }

        public string GetDisconnectionReason(int code) { return MpDisconnectionReason.FromCode(code); }

        // Lag monitor and client details.
        public void SetLagMonitorEnabled(bool enabled) { SetLagMonitorEnabled(enabled, 4, 10); }
        public void SetLagMonitorEnabled(bool enabled, int interval) { SetLagMonitorEnabled(enabled, interval, 10); }

        public void SetLagMonitorEnabled(bool enabled, int interval, int queueSize)
        {
            if (currentUser == null)
            {
                logger.Warn("Lag Monitoring requires that you are logged in a Zone!");
                return;
            }
            if (enabled)
            {
                // A replaced monitor would otherwise go on pinging.
                if (lagMonitor != null)
                    lagMonitor.Destroy();
                lagMonitor = new MpLagMonitor(this, interval, queueSize);
                lagMonitor.Start();
            }
            else if (lagMonitor != null)
                lagMonitor.Stop();
        }

        public void SetClientDetails(string platformId, string version)
        {
            if (IsConnected)
            {
                logger.Warn("SetClientDetails must be called before the connection is started");
                return;
            }
            clientDetails = (platformId ?? "").Replace(':', ' ') + ":" + (version ?? "").Replace(':', ' ');
        }

        public string ClientDetails { get { return clientDetails; } }

        // Configuration.
        public void LoadConfigFile() { LoadConfigFile(DefaultConfigFile, true); }
        public void LoadConfigFile(bool connectOnSuccess) { LoadConfigFile(DefaultConfigFile, connectOnSuccess); }
        public void LoadConfigFile(string filePath) { LoadConfigFile(filePath, true); }

        public void LoadConfigFile(string filePath, bool connectOnSuccess)
        {
            var loader = new MpConfigLoader(this);
            loader.AddEventListener(MpEvent.CONFIG_LOAD_SUCCESS, OnConfigLoaded);
            loader.AddEventListener(MpEvent.CONFIG_LOAD_FAILURE, OnConfigLoadFailed);
            connectAfterConfigLoad = connectOnSuccess;
            loader.LoadConfig(filePath);
        }

        void OnConfigLoaded(BaseEvent evt)
        {
            var loader = (MpConfigLoader)evt.Target;
            var data = (MpConfigData)((Hashtable)evt.Params)[MpConfigLoader.ConfigKey];
            loader.Dispatcher.RemoveAll();
            ApplyConfig(data);
            Raise(MpEvent.CONFIG_LOAD_SUCCESS, ConfigKey, data);
            if (connectAfterConfigLoad)
                Connect(data.Host, data.Port);
        }

        void OnConfigLoadFailed(BaseEvent evt)
        {
            var loader = (MpConfigLoader)evt.Target;
            logger.Error("Failed to load config:", (string)((Hashtable)evt.Params)[MpConfigLoader.MessageKey]);
            loader.Dispatcher.RemoveAll();
            Raise(MpEvent.CONFIG_LOAD_FAILURE);
        }

        public void ApplyConfig(MpConfigData data)
        {
            if (string.IsNullOrEmpty(data.Host))
                throw new ArgumentException("Invalid Host/IpAddress in external config file");
            if (data.Port < 0 || data.Port > 65535)
                throw new ArgumentException("Invalid TCP port in external config file");
            if (string.IsNullOrEmpty(data.Zone))
                throw new ArgumentException("Invalid Zone name in external config file");
            config = data;
            debug = data.Debug;
            useHttpTunnel = data.UseHttpTunnel;
        }
    }
}
