// The device's own store: the plug-in buys the product; the receipt of the
// completed purchase is kept until the game server confirms it.
public class StorePurchaseAdapter : ChannelAdapterBase
{
    public override void Pay(PayInfo order)
    {
        var record = AppContext.GetDtoFactory().Create<NativeCommandDto>();
        record.PayKind = PayOrderCreated;
        record.ProductId = order.productId;
        record.Callback = OnPurchaseDone;
        DeviceService.SendNativeRequest(NativeCommandDto.Pay, record);
    }

    void OnPurchaseDone(BaseDto reply)
    {
        string receipt = reply.GetResult<string>(GameProtocolTable.NativeContentKey);
        if (CommonUtil.IsNullOrEmpty(receipt))
            return;
        var record = AppContext.GetDtoFactory().Create<PaymentDto>();
        record.Receipt = receipt;
        Purchases().KeepReceipt(receipt);
        Purchases().SendPayment5(record);
    }
}
