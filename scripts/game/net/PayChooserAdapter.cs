// Purchases through the plug-in's payment-method chooser: the chosen method
// decides between a "pay" command and a server-side order.
public class PayChooserAdapter : PayingChannelAdapter
{
    public const string MethodKey = "payMethod";
    public const string ChooserPayKind = "3";

    public override void Pay(PayInfo order)
    {
        pendingPayInfo = order;
        var record = AppContext.GetDtoFactory().Create<NativeCommandDto>();
        record.Count = CommonUtil.ParseInt(order.serverId);
        record.ProductId = order.productId;
        record.ProductName = order.productName;
        record.OrderText = order.orderId;
        record.Price = order.price;
        record.Callback = OnMethodChosen;
        DeviceService.SendNativeRequest(NativeCommandDto.PayChoose, record);
    }

    void OnMethodChosen(BaseDto reply)
    {
        int method = CommonUtil.ParseInt(reply.GetResult<string>(MethodKey));
        if (method < 1 || method > 5)
            return;
        if (method <= 3)
        {
            var record = AppContext.GetDtoFactory().Create<NativeCommandDto>();
            record.PayKind = ChooserPayKind;
            DeviceService.SendNativeRequest(NativeCommandDto.Pay, record);
            return;
        }
        var order = AppContext.GetDtoFactory().Create<PaymentDto>();
        order.ProductId = pendingPayInfo.productId;
        order.Amount = pendingPayInfo.price.ToString();
        Purchases().SendPayment2(order);
    }
}
