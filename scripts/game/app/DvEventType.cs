// The application's event ids: each has at most one listener in the manager's table.
public enum DvEventType
{
    ServerNotice = 0,
    Ignored = 1,
    SessionInfo = 2,
    SignInFailed = 3,
    UpdateNotice = 4,
    ForcedUpdate = 5,
    LoadDone = 6,
    LoadCached = 7,
    LoadProgress = 8,
    SessionReset = 9,
    NetworkError = 10,
    SendFailed = 11,
    ServerRefused = 12,
    UserData = 13,
    FatalNotice = 14,
    Connection = 15,
    NativeReply = 16,
    ChannelLogout = 17,
    AccountCheck = 18,
}
