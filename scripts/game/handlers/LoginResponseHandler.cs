// The sign-in and account module: a sign-in reply sets up the session (own id,
// user stores, the common request parameters) and keeps the account texts sealed;
// error codes become notices. Neither account text is ever written to a log.
using System.Collections;

public class LoginResponseHandler : ResponseHandlerBase
{
    const string ErrorLine = "sign-in refused: ";
    const int SignedInCode = 4;
    const int NoticeKind = 0;
    const int NoticeLayer = 2;

    static readonly ActionTable successCases = new ActionTable(GameProtocolTable.A1, 0, GameProtocolTable.A2, 1, GameProtocolTable.A4, 2);
    static readonly ActionTable errorActions = new ActionTable(GameProtocolTable.A1, 0, GameProtocolTable.A2, 0, GameProtocolTable.A4, 0);
    static readonly ActionTable errorCodes = new ActionTable(GameProtocolTable.A1, 0, GameProtocolTable.A2, 1, GameProtocolTable.A4, 2,
        GameProtocolTable.A3, 3, GameProtocolTable.C35, 4, GameProtocolTable.A9, 5);

    public override void OnSuccess(BaseDto record)
    {
        int action;
        if (!successCases.TryGet(record.ActionName, out action))
            return;
        if (action == 1)
            record.Args = new object[] { SignedInCode };
        if (action != 2)
            ApplySignIn(record);
    }

    public void ApplySignIn(BaseDto record)
    {
        var signIn = record.Param.GetResult<Hashtable>(GameProtocolTable.LoginResultKey);
        string id = CommonUtil.GetValue(signIn, GameProtocolTable.LoginIdKey, "");
        UserDataManager users = UserDataManager.Instance;
        users.SetOwnUserIdText(id);
        users.VisitedUserId = users.SelfUserId;
        AppEventHandlers.RegisterUserStores(users.SelfUserId);
        string session = CommonUtil.GetValue(signIn, GameProtocolTable.LoginSessionKey, "");
        users.LoginField1 = CommonUtil.ParseInt(session);
        users.LoginField2 = CommonUtil.GetValue(signIn, GameProtocolTable.LoginValueKey, 0);
        App.Http.SetCommonParam(GameProtocolTable.CommonKeyUserId, id);
        App.Http.SetCommonParam(GameProtocolTable.CommonKeySession, session);
        AppConfig config = ConfigHolder.Instance.Config;
        if (config != null)
            App.Http.SetCommonParam(GameProtocolTable.CommonKeyConfig, config.configNumber.ToString());
        record.Args = new object[] { SignedInCode };
        IChannelAdapter adapter = DeviceService.GetChannelAdapter();
        if (adapter != null && adapter.HasPlatformAccount())
        {
            adapter.OnServerResponse(record);
            return;
        }
        var login = record as LoginDto;
        if (login == null)
            return;
        login.resultValue = record.Param.GetResult(GameProtocolTable.LoginAccountResultKey, 0);
        LoginStore.Remember(login.first, login.second);
    }

    // The request's parameters hold the account texts: the warning names the action only.
    public override void OnError(BaseDto record)
    {
        LogUtil.LogWarning(ErrorLine, record.ActionName);
        int action;
        if (errorActions.TryGet(record.ActionName, out action))
            OnErrorCode(record);
    }

    void OnErrorCode(BaseDto record)
    {
        int code;
        if (!errorCodes.TryGet(record.Param.GetResult<string>(GameProtocolTable.DetailKey), out code))
            return;
        switch (code)
        {
            case 0:
            case 1:
                record.Args = new object[] { SignedInCode };
                break;
            case 2:
                Requests.QueueCall(ShowServerNotice, record.Param);
                break;
            case 3:
                Requests.QueueCall(ShowRetryNotice, record.Param);
                break;
            case 4:
                PopupMsgManager.Instance.ShowMessage(LocalLang.MainUI.Text0525);
                break;
            case 5:
                PopupMsgManager.Instance.ShowMessage(LocalLang.MiniGames.Text0742);
                break;
        }
    }

    // The server's own notice ends the session: the account texts are dropped.
    public static void ShowServerNotice(object argument)
    {
        var p = argument as ParamObject;
        string message = p != null ? p.GetResult<string>(GameProtocolTable.LoginMessageKey) : null;
        message = CommonUtil.IsNullOrEmpty(message) ? LocalLang.A.Text0001 : CommonUtil.DecodeBase64(message);
        PopupMsgManager.Instance.ShowMessageEx(LocalLang.A.Text0048, message, LocalLang.A.Text0049, UIHelper.KillProcess, NoticeKind,
            NoticeLayer);
        LoginStore.Clear();
        UIHelper.PauseTime();
    }

    public static void ShowRetryNotice(object argument)
    {
        PopupMsgManager.Instance.ShowMessageEx(LocalLang.A.Text0048, LocalLang.A.Text0021, LocalLang.A.Text0049, ResetSession,
            NoticeKind, NoticeLayer);
        UIHelper.PauseTime();
    }

    static void ResetSession()
    {
        if (AppRoot.Instance != null)
            AppRoot.Instance.ResetSession();
    }
}
