// A channel whose purchases and logins have no effect: the pay order's server
// parameters are built and not sent.
public class StubChannelAdapter : PayingChannelAdapter
{
    public ParamObject lastServerParams;

    public override void Pay(PayInfo order)
    {
        pendingPayInfo = order;
        lastServerParams = RequestParamBuilder.BuildParamObject(GameProtocolTable.PaymentModule, GameProtocolTable.PaymentAction2,
            GameProtocolTable.PaymentProductKey, order.productId);
    }

    public override void Login() { }
    public override void OnServerResponse(BaseDto record) { }
    public override ParamObject BuildPayParams(PayInfo order) { return null; }
}
