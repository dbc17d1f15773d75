// The adapter base: a native reply completes the native record filed under its
// command name (a fresh record when none is filed), then the shared purchase-result
// handling runs and the record's callbacks fire on the main thread.
using System.Collections;
using System.Collections.Generic;
using NorvaEngine;

public abstract class ChannelAdapterBase : IChannelAdapter
{
    const string ReplyLabel = "adapter reply: ";
    const string NoRecordLabel = "adapter reply without a filed command: ";
    const string ResultLabel = "adapter result: ";
    const string NullRecordLabel = "adapter result without a record";
    // The purchase status codes of a "pay" reply.
    public const string PayWaitShort = "10";
    public const string PayWaitLong = "11";
    public const string PayWaitLonger = "12";
    public const string PayIgnored = "13";
    public const string PayOrderCreated = "20";
    public const string PayExternal = "21";
    public const string PayKindExternal = "ext";
    public const string PayWaitTextKey = "A.0032";
    public const string PayValueKey = "value";
    public const string PlatCommand = "platInfo";

    static Dictionary<string, int> commandCases;
    static Dictionary<string, int> payCases;
    static Dictionary<string, int> accountCases;

    // The account commands a channel of its own answers: login 0, pay 1, account
    // switch 2; -1 for any other.
    protected static int AccountCommandOf(BaseDto record)
    {
        if (accountCases == null)
            accountCases = new Dictionary<string, int> {
                { NativeCommandDto.Login, 0 }, { NativeCommandDto.Pay, 1 }, { NativeCommandDto.AccountSwitch, 2 },
            };
        int kind;
        return record.ActionName != null && accountCases.TryGetValue(record.ActionName, out kind) ? kind : -1;
    }

    public virtual void OnNativeReply(ParamObject reply)
    {
        LogUtil.LogError(ReplyLabel, reply.ResultToJson());
        string command = reply.GetResult<string>(GameProtocolTable.NativeCommandKey);
        NativeCommandDto record = DeviceService.GetPendingRequest(command);
        if (record == null)
        {
            record = AppContext.GetDtoFactory().Create<NativeCommandDto>();
            LogUtil.LogError(NoRecordLabel, command);
        }
        if (record.Param != null)
            foreach (DictionaryEntry entry in record.Param.Params)
                reply.SetParam(entry.Key, entry.Value);
        record.ActionName = command;
        record.Param = reply;
        DeviceService.RemovePendingRequest(command);
        OnNativeResult(record);
        LogUtil.LogError(ResultLabel, reply.ResultToJson(), reply.ParamsToJson());
        record.FireCallback();
        record.FireServiceCallback();
    }

    public virtual void OnNativeResult(BaseDto record)
    {
        if (record == null)
        {
            LogUtil.LogError(NullRecordLabel);
            return;
        }
        LogUtil.LogError(ResultLabel, record.ActionName);
        if (commandCases == null)
            commandCases = new Dictionary<string, int> { { NativeCommandDto.Pay, 0 }, { NativeCommandDto.Login, 1 }, { PlatCommand, 2 } };
        int command;
        if (record.ActionName == null || !commandCases.TryGetValue(record.ActionName, out command))
            return;
        if (command == 0)
            OnPayReply(record);
        else if (command == 2)
        {
            string plat = record.GetResult<string>(GameProtocolTable.NativePlatKey);
            string status = record.GetResult<string>(GameProtocolTable.NativeStatusKey);
            LogUtil.LogError(ResultLabel, plat, status);
        }
    }

    void OnPayReply(BaseDto record)
    {
        string status = record.GetResult<string>(GameProtocolTable.NativeStatusKey);
        if (status == null)
            return;
        if (payCases == null)
            payCases = new Dictionary<string, int> {
                { GameProtocolTable.TrueText, 0 }, { PayWaitShort, 1 }, { PayWaitLong, 2 }, { PayWaitLonger, 2 },
                { GameProtocolTable.SendFailedStatus, 3 }, { PayIgnored, 3 }, { PayOrderCreated, 4 }, { PayExternal, 5 },
            };
        int code;
        if (!payCases.TryGetValue(status, out code))
            return;
        switch (code)
        {
            case 0: ChannelUiUtil.ShowPaymentNotice(null); break;
            case 1: AppContext.GetManager().StartCoroutine(PurchaseWait(5f)); break;
            case 2: AppContext.GetManager().StartCoroutine(PurchaseWait(7f)); break;
            case 4: Purchases().KeepAndReport(record.GetResult<string>(GameProtocolTable.NativeOrderKey)); break;
            case 5:
                var external = AppContext.GetDtoFactory().Create<PaymentDto>();
                external.Kind = PayKindExternal;
                external.OrderText = record.GetResult<string>(PayValueKey);
                Purchases().SendPayment6(external);
                break;
        }
    }

    // Shows the waiting text, waits for the store to settle, then asks the server.
    IEnumerator PurchaseWait(float seconds)
    {
        string text = LocalizedText.LookupText(PayWaitTextKey);
        if (!CommonUtil.IsNullOrEmpty(text))
            PopupMsgManager.Instance.ShowMessage(text);
        yield return new WaitForSeconds(seconds);
        Purchases().QueryStatus();
    }

    protected static PurchaseService Purchases() { return AppContext.GetServices().Get<PurchaseService>(); }

    public virtual void OnServerResponse(BaseDto record) { }
    public virtual bool HasPlatformAccount() { return false; }
    public virtual bool HandlesBackKey() { return false; }
    public virtual void ShowPlatformExit() { }
    public virtual void Logout() { }
    public abstract void Pay(PayInfo order);
    public virtual void Login() { }
    public virtual void LoginAlternate() { }
    public virtual void AddPayParams(ParamObject p) { }
    public virtual void AddRecordParams(ParamObject p) { }
    public virtual bool WantsNotice() { return false; }
    public virtual void AddServerRequestParams(ParamObject p) { }
    public virtual bool LoginWindowQuery() { return false; }
}
