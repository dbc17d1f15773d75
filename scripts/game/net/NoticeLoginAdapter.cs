// A channel that logs in with the first login kind and wants the extra notice.
public class NoticeLoginAdapter : ChannelAdapterBase
{
    public override void Login()
    {
        var record = AppContext.GetDtoFactory().Create<NativeCommandDto>();
        record.LoginKind = AccountChannelAdapter.LoginKindFirst;
        DeviceService.SendNativeRequest(NativeCommandDto.Login, record);
    }

    public override bool WantsNotice() { return true; }
    public override void Pay(PayInfo order) { }
}
