// A channel whose orders the game server creates: the login's values ride on every
// purchase request, and the server's order starts the platform's payment.
using System.Collections;
using NorvaEngine;

public class OrderChannelAdapter : NoticeLoginAdapter
{
    public const string OrderPaidStatus = "30";
    public const string OrderPayKind = "4";
    static readonly string[] LoginKeys = { "sid", "uid", "uname", "channel" };

    readonly string[] loginValues = new string[LoginKeys.Length];

    public override void OnNativeResult(BaseDto record)
    {
        if (record == null)
            return;
        int kind = AccountCommandOf(record);
        if (kind < 0)
            return;
        switch (kind)
        {
            case 0:
                for (int i = 0; i < LoginKeys.Length; i++)
                    loginValues[i] = record.GetResult<string>(LoginKeys[i]);
                AppContext.GetManager().DispatchEvent(DvEventType.NativeReply, record.Param);
                break;
            case 1:
                if (record.GetResult<string>(GameProtocolTable.NativeStatusKey) == OrderPaidStatus)
                    Purchases().KeepAndReport(record.GetResult<string>(GameProtocolTable.NativeOrderKey));
                break;
            case 2:
                AppContext.GetManager().StartCoroutine(NoticeAndQuery());
                break;
        }
    }

    IEnumerator NoticeAndQuery()
    {
        PopupMsgManager.Instance.ShowMessage(LocalLang.A.Text0032);
        yield return new WaitForSeconds(5f);
        Purchases().QueryStatus();
    }

    public override void Pay(PayInfo order)
    {
        var record = AppContext.GetDtoFactory().Create<NativeCommandDto>();
        record.PayKind = OrderPayKind;
        record.ProductId = order.productId;
        DeviceService.SendNativeRequest(NativeCommandDto.Pay, record);
        var serverOrder = AppContext.GetDtoFactory().Create<PaymentDto>();
        serverOrder.ProductId = order.productId;
        Purchases().SendPayment2(serverOrder);
    }

    public override void OnServerResponse(BaseDto record)
    {
        string order = record.GetResult<string>(GameProtocolTable.PaymentOrderKey);
        if (CommonUtil.IsNullOrEmpty(order))
            return;
        var payment = AppContext.GetDtoFactory().Create<NativeCommandDto>();
        payment.OrderText = order;
        DeviceService.SendNativeRequest(NativeCommandDto.OrderPay, payment);
    }

    public override void AddPayParams(ParamObject p) { AddLoginValues(p); }
    public override void AddRecordParams(ParamObject p) { AddLoginValues(p); }
    public override void AddServerRequestParams(ParamObject p) { AddLoginValues(p); }

    void AddLoginValues(ParamObject p)
    {
        if (p == null)
            return;
        for (int i = 0; i < LoginKeys.Length; i++)
            p.Put(LoginKeys[i], loginValues[i] ?? "");
    }
}
