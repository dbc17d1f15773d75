// The socket session's request service in its least form: the steps the
// connection events start, and the window a joined room closes.
public partial class ConnectionService : BaseService
{
    public const string SessionModule = "session";
    public const string SessionLoginAction = "login";
    public const string SessionEnterAction = "enter";
    public const string SessionLeaveAction = "leave";
    public const string LoginTextKey = "text";

    public WindowBase Window;

    public void SignInSocket(string text)
    {
        var record = Dtos.Create<BaseDto>();
        record.ModuleName = SessionModule;
        record.ActionName = SessionLoginAction;
        record.Args = text;
        SendSocketRequest(record);
    }

    public void SecondRequest() { SendSession(SessionEnterAction); }
    public void ThirdRequest() { SendSession(SessionLeaveAction); }

    void SendSession(string action)
    {
        var record = Dtos.Create<BaseDto>();
        record.ModuleName = SessionModule;
        record.ActionName = action;
        SendSocketRequest(record);
    }
}
