// The socket session's request service: the connection and log-in steps over the
// game's multiplayer client, the session requests the connection events start,
// and the window a joined room closes.
using System.Collections;

public partial class ConnectionService : BaseService
{
    public const string SessionModule = "session";
    public const string SessionLoginAction = "login";
    public const string SessionEnterAction = "enter";
    public const string SessionLeaveAction = "leave";
    public const string LoginTextKey = "text";
    // Frames the connection coroutine waits for the old session to close.
    public const int CloseWaitFrames = 300;

    public WindowBase Window;
    public readonly ConnectionDto Settings = new ConnectionDto();

    MultiplayerClient Client { get { return App.Client; } }

    public void Connect(string host, int port, string zone, string loginName)
    {
        Settings.Zone = zone;
        Settings.LoginName = loginName;
        Client.Connect(host, port);
    }

    public void LogIn(string value) { Client.Login(Settings.LoginName, value, Settings.Zone); }

    public void Disconnect()
    {
        if (Client.IsConnected())
            Client.Disconnect();
    }

    public void LogOutIfConnected()
    {
        if (Client.IsConnected())
            Client.Logout();
    }

    // A session still open after the disconnect is logged out and the connect waits
    // for it to close; otherwise the client connects to the settings' address.
    public void StartConnection()
    {
        Disconnect();
        if (Client.IsConnected())
        {
            LogOutIfConnected();
            App.StartCoroutine(ConnectWhenClosed(Settings));
        }
        else
            Client.Connect(Settings.Host, Settings.Port);
    }

    IEnumerator ConnectWhenClosed(ConnectionDto settings)
    {
        for (int frame = 0; frame < CloseWaitFrames && Client.IsConnected(); frame++)
            yield return null;
        Connect(settings.Host, settings.Port, settings.Zone, settings.LoginName);
    }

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
