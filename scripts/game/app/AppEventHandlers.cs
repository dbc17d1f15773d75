// The game's reaction to the application events: server notices that end the
// application, update offers, sign-in failures, disconnections, network errors,
// loader progress, and the periodic heartbeat request.
using System;
using System.Collections;
using System.Collections.Generic;
using Mpx.Core;
using NorvaEngine;

public static class AppEventHandlers
{
    const string NoticeLine = "server notice";
    const string NoticeCaption = "server notice: ";
    const string SessionLine = "session info";
    const string ProgressLine = "load progress ";
    const string ProgressMiddle = " of ";
    const string NativeReplyLine = "native reply: ";
    const string NoPanelWarning = "no native reply panel in the scene";
    const string SocketSignInPart1 = "uid:";
    const string SocketSignInPart2 = ";session:";
    const string SocketSignInPart3 = ";device:";
    const string KickedText = "You were signed in elsewhere.";
    const string UserInfoKey = "userinfo";
    static readonly string[] StoreNames = { "friends", "chats", "visits", "settings", "mails", "gifts", "news" };
    static readonly string[] StoreSuffixes = { "_friends.json", "_chats.json", "_visits.json", "settings.json", "_mails.json",
                                               "_gifts.json", "news.json" };

    public static HeartbeatDto heartbeat;
    public static bool sendRelationIds;
    public static Dictionary<string, int> reasonTable;

    static AppEventHandlers()
    {
        heartbeat = new HeartbeatDto();
        sendRelationIds = true;
    }

    static AppManager App { get { return AppContext.GetManager(); } }

    // The listeners the start-up component registers, in its order.
    public static void Register(AppManager manager)
    {
        manager.AddEventListener(DvEventType.FatalNotice, OnFatalNotice);
        manager.AddEventListener(DvEventType.SessionInfo, OnSessionInfo);
        manager.AddEventListener(DvEventType.SignInFailed, OnSignInFailed);
        manager.AddEventListener(DvEventType.UpdateNotice, OnUpdateNotice);
        manager.AddEventListener(DvEventType.ForcedUpdate, OnForcedUpdate);
        manager.AddEventListener(DvEventType.ServerNotice, OnServerNotice);
        manager.AddEventListener(DvEventType.NetworkError, OnNetworkError);
        manager.AddEventListener(DvEventType.LoadDone, OnLoadDone);
        manager.AddEventListener(DvEventType.LoadCached, OnLoadCached);
        manager.AddEventListener(DvEventType.LoadProgress, OnLoadProgress);
        manager.AddEventListener(DvEventType.UserData, OnUserData);
        manager.AddEventListener(DvEventType.Connection, OnConnectionEvent);
        manager.AddEventListener(DvEventType.Ignored, OnIgnoredEvent);
        manager.AddEventListener(DvEventType.NativeReply, OnNativeReply);
        manager.AddEventListener(DvEventType.ChannelLogout, OnChannelLogout);
        manager.AddEventListener(DvEventType.AccountCheck, OnAccountCheck);
    }

    public static void OnServerNotice(object payload)
    {
        LogUtil.Log(NoticeLine);
        string text = ((ParamObject)payload).GetResult<string>(GameProtocolTable.ServerNoticeKey);
        if (!CommonUtil.IsNullOrEmpty(text))
            text = CommonUtil.DecodeBase64(text);
        LogUtil.LogWarning(NoticeCaption, text);
        PopupMsgManager.Instance.ShowMessageEx(LocalLang.A.Text0048, text, LocalLang.A.Text0034, QuitFromNotice, 0, 0);
    }

    public static void QuitFromNotice() { UIHelper.KillProcess(); }

    public static void OnIgnoredEvent(object payload) { }

    public static void OnSessionInfo(object payload)
    {
        var record = (BaseDto)payload;
        LogUtil.LogError(SessionLine);
        record.Args = new object[] { AppResultCode.SessionInfoApplied };
        App.RunOnMainThreadDto(ApplySessionInfo, record);
    }

    public static void OnSignInFailed(object payload)
    {
        var record = (BaseDto)payload;
        PopupMsgManager.Instance.ShowCustom(LocalLang.A.Text0048, LocalLang.A.Text0005, LocalLang.A.Text0034,
            () => RetrySignIn(record), LocalLang.A.Text0050, UIHelper.KillProcess);
    }

    public static void RetrySignIn(BaseDto record) { App.SignIn(record); }

    static Hashtable SessionInfo(BaseDto record) { return record.GetResult<Hashtable>(GameProtocolTable.SessionInfoKey); }

    static string UpdateMessage(Hashtable info)
    {
        return CommonUtil.DecodeBase64(CommonUtil.GetValue<string>(info, GameProtocolTable.SessionMessageKey));
    }

    static string UpdateAddress(Hashtable info) { return CommonUtil.UrlDecode(CommonUtil.GetValue<string>(info, GameProtocolTable.SessionAddressKey)); }

    public static void OnUpdateNotice(object payload)
    {
        var record = (BaseDto)payload;
        Hashtable info = SessionInfo(record);
        string message = UpdateMessage(info);
        string address = UpdateAddress(info);
        App.RunOnMainThreadDto(ApplySessionInfo, record);
        PopupMsgManager.Instance.ShowTwoButtons(message, OnUpdateNow, address, OnUpdateLater, record);
        UIHelper.PauseTime();
    }

    public static void OnForcedUpdate(object payload)
    {
        var record = (BaseDto)payload;
        Hashtable info = SessionInfo(record);
        string message = UpdateMessage(info);
        string address = UpdateAddress(info);
        App.RunOnMainThreadDto(ApplySessionInfo, record);
        App.RunOnMainThreadDto(unused => ShowForcedUpdate(message, address), record);
        UIHelper.PauseTime();
    }

    // The one way on is the update: its button opens the address.
    static void ShowForcedUpdate(string message, string address)
    {
        PopupMsgManager.Instance.ShowMessageEx(LocalLang.A.Text0048, message, LocalLang.A.Text0049, () => OnUpdateNow(address), 0, 0);
    }

    public static void OnUpdateNow(object address)
    {
        Application.OpenURL((string)address);
        QuitAndUnload();
    }

    public static void OnUpdateLater(object record)
    {
        UIHelper.ResumeTime();
        App.DispatchEvent(DvEventType.SessionInfo, record);
    }

    public static void ApplySessionInfo(BaseDto record)
    {
        Hashtable info = SessionInfo(record);
        string notice = CommonUtil.DecodeBase64(CommonUtil.GetValue<string>(info, GameProtocolTable.SessionNoticeKey));
        if (!CommonUtil.IsNullOrEmpty(notice))
            ToastTip.Show(notice);
        if (info == null)
            return;
        if (info.Contains(GameProtocolTable.SessionText1Key))
            RecordBase.SessionText1 = CommonUtil.GetValue<string>(info, GameProtocolTable.SessionText1Key);
        if (info.Contains(GameProtocolTable.SessionText2Key))
            RecordBase.SessionText2 = CommonUtil.GetValue<string>(info, GameProtocolTable.SessionText2Key);
        if (info.Contains(GameProtocolTable.SessionModeKey))
            RecordBase.GameMode = CommonUtil.GetValue(info, GameProtocolTable.SessionModeKey, 0);
    }

    static BaseDto ListenerRecord(LoadTask task) { return (BaseDto)task.CurrentListener; }

    public static void OnLoadDone(object payload)
    {
        var task = (LoadTask)payload;
        if (AppRoot.Instance != null)
            AppRoot.Instance.OnLoadCompleted();
        BaseDto record = ListenerRecord(task);
        record.Args = new object[] { AppResultCode.Loaded };
        record.FireCallback();
    }

    public static void OnLoadCached(object payload)
    {
        var task = (LoadTask)payload;
        GameUtil.CacheResource(task.path, task.GetResult());
    }

    public static void OnLoadProgress(object payload)
    {
        var progress = (object[])payload;
        var task = (LoadTask)progress[0];
        int done = (int)progress[1];
        int total = (int)progress[2];
        LogUtil.Log(ProgressLine, done, ProgressMiddle, total);
        BaseDto record = ListenerRecord(task);
        record.Args = done < total ? new object[] { AppResultCode.InProgress, done, total } : new object[] { AppResultCode.Done };
        record.FireCallback();
    }

    public static void OnNetworkError(object payload)
    {
        if (!App.SessionActive)
            return;
        PopupMsgManager.Instance.ShowCustom(LocalLang.A.Text0048, LocalLang.A.Text0003, LocalLang.A.Text0034, RestartFromError,
            LocalLang.A.Text0050, null);
    }

    public static void RestartFromError()
    {
        if (AppRoot.Instance != null)
            AppRoot.Instance.Restart();
    }

    public static void OnUserData(object payload)
    {
        var record = (BaseDto)payload;
        object entry = record.Param.GetResultObject(GameProtocolTable.UserEntryKey);
        if (entry != null)
            UserDataManager.Instance.ParseUser(entry, true);
    }

    public static void OnFatalNotice(object payload) { App.RunOnMainThread(ShowFatalNotice, payload); }

    static void ShowFatalNotice(object payload)
    {
        UIHelper.PauseTime();
        PopupMsgManager.Instance.ShowMessageEx(LocalLang.A.Text0048, LocalLang.A.Text0002, LocalLang.A.Text0049, UIHelper.KillProcess, 0, 0);
    }

    public static void OnConnectionEvent(object payload)
    {
        var values = (object[])payload;
        ConnectionService service = App.GetService<ConnectionService>();
        switch ((SocketState)values[0])
        {
            case SocketState.Connected:
                service.SignInSocket(CommonUtil.Concat(SocketSignInPart1, UserDataManager.Instance.SelfUserIdText, SocketSignInPart2,
                    UserDataManager.Instance.SessionValue, SocketSignInPart3, DeviceService.GetDeviceId()));
                break;
            case SocketState.ConnectFailed:
                var record = (BaseDto)values[1];
                string reason = record.Param.GetParam<string>(MpClient.ReasonKey);
                if (reason == MpDisconnectionReason.FromCode(0))
                    PopupMsgManager.Instance.ShowMessageEx(LocalLang.A.Text0048, LocalLang.A.Text0008, LocalLang.A.Text0034,
                        OnIdleNoticeClosed, 0, 0);
                break;
            case SocketState.LoggedIn:
                service.SecondRequest();
                break;
            case SocketState.LoginRefused:
                if (reasonTable == null)
                    reasonTable = new Dictionary<string, int> { { GameProtocolTable.LoginReasonKick, 0 } };
                var text = values[1] as string;
                if (text != null && reasonTable.ContainsKey(text))
                    PopupMsgManager.Instance.ShowMessage(KickedText);
                break;
            case SocketState.RoomJoined:
                if (service.Window != null)
                    service.Window.Close();
                break;
            case SocketState.RoomLeft:
                service.ThirdRequest();
                break;
        }
    }

    public static void OnNativeReply(object payload)
    {
        LogUtil.Log(NativeReplyLine, payload);
        var panel = (NativeReplyPanel)NorvaEngine.Object.FindObjectOfType(typeof(NativeReplyPanel));
        if (panel == null)
        {
            LogUtil.LogWarning(NoPanelWarning);
            return;
        }
        panel.OnNativeReply(payload);
    }

    public static void OnChannelLogout(object payload)
    {
        IChannelAdapter adapter = DeviceService.GetChannelAdapter();
        if (adapter == null || !adapter.HasPlatformAccount())
            return;
        adapter.Logout();
        RestartFromError();
        PurchaseWindow.ChannelLoggedOut = true;
    }

    public static void OnAccountCheck(object payload)
    {
        string common = App.Http.GetCommonParam(GameProtocolTable.CommonKeyUserId);
        string own = UserDataManager.Instance.SelfUserIdText;
        if (!CommonUtil.IsNullOrEmpty(common) && !CommonUtil.IsNullOrEmpty(own) && common != own)
            PopupMsgManager.Instance.ShowMessage(LocalLang.ShowTime.Text0587);
    }

    // The relation ids ride along until they went once, then on every tenth beat. The
    // one heartbeat record keeps the count; each beat posts a fresh record with its
    // values, so that every beat has an id of its own and is answered on its own.
    public static HeartbeatDto SendHeartbeat()
    {
        bool include = sendRelationIds || heartbeat.Count % 10 == 0;
        if (include)
        {
            heartbeat.RelationIds = CommonUtil.JoinWithOuterSeparator(RelationIdsArray());
            if (!CommonUtil.IsNullOrEmpty(heartbeat.RelationIds))
                sendRelationIds = false;
        }
        var beat = App.Dtos.Create<HeartbeatDto>();
        beat.RelationIds = heartbeat.RelationIds;
        beat.Count = heartbeat.Count;
        App.PostRequest(beat);
        heartbeat.RelationIds = "";
        heartbeat.Count++;
        return beat;
    }

    static object[] RelationIdsArray()
    {
        List<int> ids = RelationManager.Instance.RelationIds;
        var parts = new object[ids.Count];
        for (int i = 0; i < ids.Count; i++)
            parts[i] = ids[i];
        return parts;
    }

    public static void RegisterUserStores(int userId)
    {
        string folder = DeviceService.contentBasePath;
        string session = RecordBase.SessionText1;
        for (int i = 0; i < StoreNames.Length; i++)
        {
            bool perUser = i != 3 && i != 6;
            LocalStoreManager.Instance.RegisterStore(StoreNames[i],
                CommonUtil.Concat(folder, perUser ? userId.ToString() : "", StoreSuffixes[i], session));
        }
        LocalRecordCache.Instance.Reload();
    }

    public static void OnUserInfoReply(BaseDto record)
    {
        if (!App.SessionActive || !record.HasResult(UserInfoKey))
            return;
        UserDataManager.Instance.ParseUser(record.Param.GetResultObject(UserInfoKey), true);
    }

    public static void OnIdleNoticeClosed()
    {
        if (IdleNoticeWindow.Instance != null)
            IdleNoticeWindow.Instance.Close();
    }

    public static void QuitAndUnload()
    {
        if (AppRoot.Instance != null)
            AppRoot.Instance.Quit();
    }
}
