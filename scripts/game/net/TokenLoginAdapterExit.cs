// A token channel with the platform's own exit dialog for the back key; the
// server's order reply fills its order fields.
public class TokenLoginAdapterExit : TokenLoginAdapterPlain
{
    public int orderValue;
    public string orderText1;
    public string orderText2;
    public string orderText3;

    public override bool HandlesBackKey() { return true; }

    public override void OnServerResponse(BaseDto record)
    {
        if (record == null || record.Param == null)
            return;
        orderValue = record.GetResult(GameProtocolTable.PaymentAmountKey, 0);
        orderText1 = record.GetResult<string>(GameProtocolTable.PaymentOrderKey);
        orderText2 = record.GetResult<string>(GameProtocolTable.PaymentProductKey);
        orderText3 = record.GetResult<string>(GameProtocolTable.PaymentExtraKey);
    }
}
