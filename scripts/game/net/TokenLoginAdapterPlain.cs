// A channel whose login answers a user id and a token: both are kept for the pay
// order and handed on with event 16. The kept token is never logged.
using System.Collections;
using NorvaEngine;

public class TokenLoginAdapterPlain : AccountChannelAdapter
{
    public const string UserIdKey = "userId";
    public const string TokenKey = GameProtocolTable.TokenKey;
    public const string FailureStatus = GameProtocolTable.SendFailedStatus;


    protected string userId;
    protected string token;

    public string UserIdText { get { return userId; } }

    // Whether a login is followed, five seconds later, by the check command, and
    // whether the account-switch reply raises event 17.
    protected virtual bool FollowsLogin { get { return false; } }
    protected virtual bool ReportsAccountSwitch { get { return false; } }

    public override void OnNativeResult(BaseDto record)
    {
        if (record == null)
            return;
        int kind = AccountCommandOf(record);
        if (kind < 0)
            return;
        ParamObject reply = record.Param;
        switch (kind)
        {
            case 0:
                userId = reply.GetResult<string>(UserIdKey);
                token = reply.GetResult<string>(TokenKey);
                reply.SetResult(UserIdKey, userId);
                reply.SetResult(TokenKey, token);
                AppContext.GetManager().DispatchEvent(DvEventType.NativeReply, reply);
                if (FollowsLogin)
                    AppContext.GetManager().StartCoroutine(FollowUp());
                break;
            case 1:
                if (reply.GetResult<string>(GameProtocolTable.NativeStatusKey) == FailureStatus)
                    ChannelUiUtil.ShowPaymentNotice(null);
                break;
            case 2:
                if (ReportsAccountSwitch)
                    AppContext.GetManager().DispatchEvent(DvEventType.ChannelLogout, reply);
                break;
        }
    }

    static IEnumerator FollowUp()
    {
        yield return new WaitForSeconds(5f);
        DeviceService.SendNativeRequest(NativeCommandDto.LoginCheck, null);
    }

    public override ParamObject BuildPayParams(PayInfo order)
    {
        ParamObject p = base.BuildPayParams(order);
        if (p != null)
        {
            p.Put(UserIdKey, userId ?? "");
            p.Put(TokenKey, token ?? "");
        }
        return p;
    }
}
