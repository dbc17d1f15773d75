// The game's one owner of the multiplayer client: the session operations the
// services call, the game's requests as extension requests named by their module,
// a keep-alive every 30 s while logged in, and the client's events turned into
// replies for the response handlers, drained once per frame on the main thread.
using System;
using System.Collections;
using System.Threading;
using Mpx.Core;
using Mpx.Entities;
using Mpx.Entities.Data;
using Mpx.Logging;
using Mpx.Requests;
using Mpx.Util;

public class MultiplayerClient
{
    public const int KeepAliveMs = 30000;
    const string InitialStatus = "not connected";
    const string ConnectedStatus = "connected";
    const string ConnectFailedStatus = "connection failed";
    const string ConnectionLostPrefix = "connection lost: ";
    const string UnreadableReply = "MultiplayerClient: an extension reply could not be read: ";
    const string ReplyFailed = "MultiplayerClient: reply failed: ";
    const string NotConnected = "MultiplayerClient: not connected, the request fails: ";

    static readonly object statusTableLock = new object();
    static System.Collections.Generic.Dictionary<string, DvEventType> statusTable;

    string host = GameProtocolTable.DefaultGameHost;
    MpDataObject keepAliveParams;
    string statusText = "";
    MpClient client;
    readonly AppManager appManager;
    int port = GameProtocolTable.DefaultGamePort;
    bool debug = true;
    bool closedByUser;
    IMpTimer keepAliveTimer;

    public MultiplayerClient(AppManager appManager) { this.appManager = appManager; }

    // The clock of the facade and of the keep-alive; tests step their own. Read
    // when the facade is made.
    public IMpClock Clock = MpSystemClock.Instance;

    public string StatusText { get { return statusText; } }
    public bool ClosedByUser { get { return closedByUser; } }
    public bool HasClient { get { return client != null; } }

    public MpClient GetClient()
    {
        if (client == null)
            CreateClient();
        return client;
    }

    void CreateClient()
    {
        debug = LogUtil.isDebugBuild;
        client = new MpClient(debug, Clock);
        client.AddListener(MpEvent.CONNECTION, OnConnection);
        client.AddListener(MpEvent.CONNECTION_RETRY, evt => { });
        client.AddListener(MpEvent.LOGIN, OnLogin);
        client.AddListener(MpEvent.LOGIN_ERROR, OnLoginError);
        client.AddListener(MpEvent.CONNECTION_LOST, OnConnectionLost);
        client.AddListener(MpEvent.EXTENSION_RESPONSE, OnExtensionResponse);
        client.AddListener(MpEvent.ROOM_JOIN, OnRoomJoin);
        client.AddListener(MpEvent.ROOM_JOIN_ERROR, OnRoomJoinError);
        client.AddListener(MpEvent.USER_ENTER_ROOM, OnRoomUserChange);
        client.AddListener(MpEvent.USER_EXIT_ROOM, OnRoomUserChange);
        client.AddListener(MpEvent.SOCKET_ERROR, OnSocketError);
        foreach (MpLogLevel level in new[] { MpLogLevel.Debug, MpLogLevel.Info, MpLogLevel.Warn, MpLogLevel.Error })
            client.AddLogListener(level, OnLogMessage);
        keepAliveParams = new MpDataObject();
        keepAliveParams.PutByte(GameProtocolTable.KeepAliveKey, 1);
        keepAliveTimer = Clock.CreateTimer();
        keepAliveTimer.Start(KeepAliveMs, OnKeepAliveTimer);
        statusText = InitialStatus;
    }

    // The client's log lines are read and go no further.
    static void OnLogMessage(BaseEvent evt)
    {
        var parameters = evt.Params as Hashtable;
        lastLogMessage = parameters != null ? parameters[MpLogger.MessageKey] as string : null;
    }

    static string lastLogMessage;

    public static string LastLogMessage { get { return lastLogMessage; } }

    // The platform timer fires once; it is armed again for the next period.
    void OnKeepAliveTimer()
    {
        SendKeepAlive();
        keepAliveTimer.Start(KeepAliveMs, OnKeepAliveTimer);
    }

    public void SendKeepAlive()
    {
        MpClient current = client;
        if (current != null && current.IsConnected && current.MySelf != null)
            current.Send(new MpExtensionRequest(GameProtocolTable.KeepAliveCommand, keepAliveParams));
    }

    public void Connect(string host, int port)
    {
        this.host = host;
        this.port = port;
        Reconnect();
        closedByUser = false;
    }

    public void Reconnect() { GetClient().Connect(host, port); }

    public bool Disconnect()
    {
        if (client == null || !client.IsConnected)
            return false;
        client.Disconnect();
        closedByUser = true;
        return true;
    }

    public bool Close() { return Disconnect(); }
    public bool Shutdown() { return Disconnect(); }

    public bool IsConnected() { return GetClient().IsConnected; }
    public bool IsConnecting() { return GetClient().IsConnecting; }

    // An odd number of pair elements fails before anything is sent.
    public void Login(string userName, string password, string zone, params string[] pairs)
    {
        var data = new MpDataObject();
        for (int i = 0; i < pairs.Length; i += 2)
            data.PutUtfString(pairs[i], pairs[i + 1]);
        GetClient().Send(new MpLoginRequest(userName, password, zone, data));
    }

    public void Logout() { GetClient().Send(new MpLogoutRequest()); }

    public void JoinRoom(object room) { GetClient().Send(new MpJoinRoomRequest(room)); }
    public void JoinRoom(object room, string password) { GetClient().Send(new MpJoinRoomRequest(room, password)); }

    public void CreateRoom(string name) { CreateRoom(name, ""); }

    public void CreateRoom(string name, string password)
    {
        var settings = new MpRoomSettings(name) {
            GroupId = GameProtocolTable.RoomGroup, IsGame = true, MaxUsers = 200, MaxSpectators = 0, Password = password,
            Events = new MpRoomEvents {
                AllowUserEnter = true, AllowUserExit = true, AllowUserCountChange = true, AllowUserVariablesUpdate = true,
            },
        };
        MpClient facade = GetClient();
        facade.Send(new MpCreateRoomRequest(settings, true, facade.LastJoinedRoom));
    }

    public void LeaveRoom()
    {
        MpClient facade = GetClient();
        facade.Send(new MpLeaveRoomRequest(facade.LastJoinedRoom));
    }

    // A record that cannot go out completes at once as not sent, so its callers
    // hear of it; the answer is whether it went out.
    public bool SendRecord(BaseDto record)
    {
        if (!GetClient().IsConnected)
        {
            LogUtil.LogWarning(NotConnected, record.ModuleName);
            appManager.FailRequest(record.Param);
            return false;
        }
        SendParams(record.Param);
        return true;
    }

    public void SendParams(ParamObject p)
    {
        GetClient().Send(new MpExtensionRequest(p.GetParam<string>(GameProtocolTable.ModuleKey), p.DataObject));
    }

    public void AddListener(string kind, MpEventListener listener) { GetClient().AddListener(kind, listener); }

    public void DrainEvents()
    {
        if (client != null)
            client.DrainEventQueue();
    }

    public void EnableLagMonitor(int interval, int window) { GetClient().SetLagMonitorEnabled(true, interval, window); }

    public static int GetLagValue(BaseEvent evt)
    {
        var parameters = (Hashtable)evt.Params;
        return (int)parameters[Mpx.Controllers.MpSystemController.ParamLagValue];
    }

    // Synthetic replies: the event's own parameters become the reply of the core module.

    void ForwardEvent(BaseEvent evt, string module, string status, params object[] pairs)
    {
        var p = new ParamObject();
        p.Result = (Hashtable)evt.Params;
        p.Result[GameProtocolTable.ModuleKey] = module;
        p.Result[GameProtocolTable.StatusKey] = status;
        for (int i = 0; i + 1 < pairs.Length; i += 2)
            p.SetResult(pairs[i], pairs[i + 1]);
        p.Params = p.Result;
        IResponseHandler handler = appManager.Handlers.GetHandler(GameProtocolTable.SocketEventModule);
        var record = new BaseDto {
            Owner = appManager, ModuleName = module, ActionName = p.GetResult<string>(GameProtocolTable.ActionKey), Param = p,
            Args = new ArrayList { evt },
        };
        if (handler != null)
            handler.HandleResponse(record);
    }

    void OnConnection(BaseEvent evt)
    {
        bool success = (bool)((Hashtable)evt.Params)[MpClient.SuccessKey];
        statusText = success ? ConnectedStatus : ConnectFailedStatus;
        ForwardEvent(evt, GameProtocolTable.SocketConnectionModule,
            success ? GameProtocolTable.SuccessStatus : GameProtocolTable.ErrorStatus,
            GameProtocolTable.ActionKey, GameProtocolTable.ErrorStatus);
    }

    void OnConnectionLost(BaseEvent evt)
    {
        statusText = ConnectionLostPrefix + ((Hashtable)evt.Params)[MpClient.ReasonKey];
        ForwardEvent(evt, GameProtocolTable.SocketConnectionModule, GameProtocolTable.ErrorStatus,
            GameProtocolTable.ActionKey, GameProtocolTable.SendFailedStatus);
    }

    void OnLogin(BaseEvent evt)
    {
        // The login data must be a server object; anything else fails this listener.
        if (!(((Hashtable)evt.Params)[Mpx.Controllers.MpSystemController.ParamData] is IMpDataObject))
            throw new InvalidCastException("login data is not a server object");
        ForwardEvent(evt, GameProtocolTable.SocketLoginModule, GameProtocolTable.SuccessStatus);
    }

    void OnLoginError(BaseEvent evt) { ForwardEvent(evt, GameProtocolTable.SocketLoginModule, GameProtocolTable.ErrorStatus); }
    void OnRoomJoin(BaseEvent evt) { ForwardEvent(evt, GameProtocolTable.SocketRoomJoinModule, GameProtocolTable.SuccessStatus); }
    void OnRoomJoinError(BaseEvent evt) { ForwardEvent(evt, GameProtocolTable.SocketRoomJoinModule, GameProtocolTable.ErrorStatus); }
    void OnRoomUserChange(BaseEvent evt) { ForwardEvent(evt, GameProtocolTable.SocketRoomUserModule, GameProtocolTable.SuccessStatus); }
    void OnSocketError(BaseEvent evt) { ForwardEvent(evt, GameProtocolTable.SocketErrorModule, GameProtocolTable.ErrorStatus); }

    // An extension reply: the server's answer to a pending request, found by the id
    // the request carried (as sent: text, or a number of any width). A reply that
    // cannot be read is warned of and dropped; the rest of the frame's events go on.
    void OnExtensionResponse(BaseEvent evt)
    {
        string command;
        IMpDataObject data;
        try
        {
            var parameters = (Hashtable)evt.Params;
            command = (string)parameters[Mpx.Controllers.MpExtensionController.CmdParam];
            data = (IMpDataObject)parameters[Mpx.Controllers.MpExtensionController.ParamsParam];
            if (data == null)
                throw new InvalidCastException("no data object");
        }
        catch (Exception e)
        {
            LogUtil.LogWarning(UnreadableReply, e.Message);
            return;
        }
        long id = ReadRequestId(data);
        BaseDto record = appManager.Requests.Take(id) ?? new BaseDto { Owner = appManager };
        ParamObject p = record.Param ?? new ParamObject();
        record.Param = p;
        p.ReplyObject = data as MpDataObject;
        p.Put(GameProtocolTable.ModuleKey, command);
        p.LoadResult(data);
        p.LoadParams(data);
        record.ModuleName = command;
        record.ActionName = p.GetParam<string>(GameProtocolTable.ActionKey);
        if (HandleServerStatus(p))
        {
            Disconnect();
            return;
        }
        DeliverReply(record);
    }

    public static long ReadRequestId(IMpDataObject data)
    {
        if (!data.ContainsKey(GameProtocolTable.RequestIdKey))
            return -1;
        object value = data.GetData(GameProtocolTable.RequestIdKey).Data;
        if (value is string)
        {
            long parsed;
            return long.TryParse((string)value, out parsed) ? parsed : -1;
        }
        if (value is byte || value is short || value is int || value is long)
            return Convert.ToInt64(value);
        return -1;
    }

    bool HandleServerStatus(ParamObject p)
    {
        string status = p.GetResult<string>(GameProtocolTable.StatusKey);
        if (status == null)
            return false;
        lock (statusTableLock)
        {
            if (statusTable == null)
                statusTable = new System.Collections.Generic.Dictionary<string, DvEventType> {
                    { GameProtocolTable.ServerStatus1, DvEventType.ServerNotice },
                    { GameProtocolTable.ServerStatus2, DvEventType.ServerRefused },
                    { GameProtocolTable.ServerStatus3, DvEventType.ServerRefused },
                    { GameProtocolTable.ServerStatus4, DvEventType.SessionReset },
                    { GameProtocolTable.ServerStatus5, DvEventType.NetworkError },
                };
        }
        DvEventType id;
        if (!statusTable.TryGetValue(status, out id))
            return false;
        appManager.DispatchEvent(id, p);
        return true;
    }

    void DeliverReply(BaseDto record)
    {
        if (appManager.DeliverOnCallingThread)
            DispatchReply(record);
        else
            new Thread(() => DispatchReply(record)) { IsBackground = true, Name = "SocketReply" }.Start();
    }

    // A reply thread must not end the process: any failure is warned of on the main thread.
    void DispatchReply(BaseDto record)
    {
        try
        {
            IResponseHandler handler = appManager.Handlers.GetHandler(record.ModuleName);
            if (handler != null)
                handler.HandleResponse(record);
        }
        catch (Exception e)
        {
            appManager.RunOnMainThread(HttpChannel.WarnOnMainThread, ReplyFailed + e.Message);
        }
    }
}
