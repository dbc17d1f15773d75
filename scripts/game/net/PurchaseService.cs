// The purchase requests the channel adapters send: the state query, the report of
// an order or receipt, which is kept in the pending-receipt store first.
public partial class PurchaseService : BaseService
{
    public void QueryStatus() { SendPayment9(Dtos.Create<PaymentDto>()); }

    public void KeepReceipt(string receipt) { App.GetService<PendingReceiptService>().AddReceipt(receipt); }

    public void KeepAndReport(string order)
    {
        if (CommonUtil.IsNullOrEmpty(order))
            return;
        KeepReceipt(order);
        var record = Dtos.Create<PaymentDto>();
        record.Kind = GameProtocolTable.PaymentChannelOrderKind;
        record.OrderText = order;
        SendPayment4(record);
    }
}
