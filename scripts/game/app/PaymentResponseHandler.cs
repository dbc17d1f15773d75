// Replies of the payment module: a confirmed receipt leaves the pending list and
// the next one goes out; every success reaches event 13 and the channel adapter.
using System.Collections.Generic;

public class PaymentResponseHandler : ResponseHandlerBase
{
    static readonly Dictionary<string, int> actions = new Dictionary<string, int> {
        { GameProtocolTable.PaymentAction1, 0 }, { GameProtocolTable.PaymentAction7, 1 }, { GameProtocolTable.PaymentAction4, 2 },
    };

    public override void OnSuccess(BaseDto record)
    {
        int action;
        if (record.ActionName != null && actions.TryGetValue(record.ActionName, out action) && action == 0)
            NextReceipt((PaymentDto)record);
        App.DispatchEvent(DvEventType.UserData, record);
        IChannelAdapter adapter = DeviceService.GetChannelAdapter();
        if (adapter != null)
            adapter.OnServerResponse(record);
    }

    public override void OnError(BaseDto record)
    {
        base.OnError(record);
        int action;
        if (record.ActionName == null || !actions.TryGetValue(record.ActionName, out action) || action != 0)
            return;
        // Only a refusal for good drops the receipt; anything else keeps it for later.
        string detail = record.StatusDetail.ToString();
        if (detail == GameProtocolTable.ErrorStatus || detail == GameProtocolTable.ReceiptRejectedCode)
            NextReceipt((PaymentDto)record);
    }

    void NextReceipt(PaymentDto record)
    {
        PendingReceiptService receipts = App.GetService<PendingReceiptService>();
        receipts.RemoveReceipt(record.Receipt);
        receipts.VerifyFirst();
    }
}
