// A channel that reports the purchase result's values to the game server.
public class ReceiptChannelAdapter : PayingChannelAdapter
{
    public const string SignatureKey = "signature";

    public override void OnNativeResult(BaseDto record)
    {
        if (record == null || record.ActionName != NativeCommandDto.Pay)
        {
            base.OnNativeResult(record);
            return;
        }
        if (record.GetResult<string>(GameProtocolTable.NativeStatusKey) == GameProtocolTable.ErrorStatus)
        {
            ChannelUiUtil.ShowPaymentNotice(null);
            return;
        }
        var report = AppContext.GetDtoFactory().Create<PaymentDto>();
        report.Kind = GameProtocolTable.SendFailedStatus;
        report.OrderText = record.GetResult<string>(GameProtocolTable.NativeOrderKey);
        report.Signature = record.GetResult<string>(SignatureKey);
        Purchases().SendPayment4(report);
    }
}
