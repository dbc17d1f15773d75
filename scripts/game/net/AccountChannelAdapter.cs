// A channel with its own account service: login (two kinds), logout and the
// platform's exit dialog, each a native command.
public class AccountChannelAdapter : PayingChannelAdapter
{
    public const string LoginKindFirst = "1";
    public const string LoginKindSecond = "2";

    public override bool HasPlatformAccount() { return true; }
    public override void Login() { SendLogin(LoginKindFirst); }
    public override void LoginAlternate() { SendLogin(LoginKindSecond); }
    public override void Logout() { DeviceService.SendNativeRequest(NativeCommandDto.Logout, NewRecord()); }
    public override void ShowPlatformExit() { DeviceService.SendNativeRequest(NativeCommandDto.Exit, NewRecord()); }

    void SendLogin(string kind)
    {
        NativeCommandDto record = NewRecord();
        record.LoginKind = kind;
        DeviceService.SendNativeRequest(NativeCommandDto.Login, record);
    }

    protected static NativeCommandDto NewRecord() { return AppContext.GetDtoFactory().Create<NativeCommandDto>(); }
}
