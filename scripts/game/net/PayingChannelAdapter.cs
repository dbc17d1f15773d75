// Purchases through the plug-in's "pay" command with the pay order's values.
using System.Collections;

public class PayingChannelAdapter : ChannelAdapterBase
{
    public const string PayKind = "1";

    public PayInfo pendingPayInfo;

    public override void Pay(PayInfo order)
    {
        pendingPayInfo = order;
        var record = AppContext.GetDtoFactory().Create<NativeCommandDto>();
        record.PayKind = PayKind;
        DeviceService.SendNativeRequest(NativeCommandDto.Pay, record);
    }

    public override void AddPayParams(ParamObject p)
    {
        if (p == null)
            return;
        ParamObject values = BuildPayParams(pendingPayInfo);
        if (values == null)
            return;
        foreach (DictionaryEntry entry in values.Params)
            p.Put(entry.Key, entry.Value);
    }

    public virtual ParamObject BuildPayParams(PayInfo order)
    {
        if (order == null)
            return null;
        var p = new ParamObject(false);
        p.Put("productId", order.productId);
        p.Put("productName", order.productName);
        p.Put("productDesc", order.productDescription);
        p.Put("orderId", order.orderId);
        p.Put("price", order.price);
        p.Put("count", order.count);
        p.Put("serverId", order.serverId);
        p.Put("notifyUrl", order.notifyUrl);
        p.Put("userId", UserDataManager.Instance.SelfUserIdText);
        return p;
    }
}
