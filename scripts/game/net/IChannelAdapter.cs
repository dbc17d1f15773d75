// What one distribution channel's adapter does for the game: its account and
// purchase operations, and the native plug-in's replies for it.
public interface IChannelAdapter
{
    void OnNativeReply(ParamObject reply);
    void OnServerResponse(BaseDto record);
    bool HasPlatformAccount();
    bool HandlesBackKey();
    void ShowPlatformExit();
    void Logout();
    void Pay(PayInfo order);
    void Login();
    void LoginAlternate();
    void AddPayParams(ParamObject p);
    void AddRecordParams(ParamObject p);
    bool WantsNotice();
    void AddServerRequestParams(ParamObject p);
    bool LoginWindowQuery();
}
