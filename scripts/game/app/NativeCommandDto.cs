// The record of a native plug-in command: the command's name under "method", the
// own user's id, then the command's own fields (empty optional texts left out).
// Commands outside the table carry the two base keys only.
using System.Collections.Generic;

public class NativeCommandDto : BaseDto
{
    // Command names of the native plug-in protocol.
    public const string Init = "init";
    public const string Pay = "pay";
    public const string Login = "login";
    public const string Logout = "logout";
    public const string Exit = "exit";
    public const string PayChoose = "payChoose";
    public const string OpenListener = "OpenListener";
    public const string CloseListener = "CloseListener";
    public const string GetDeviceId = "getMiei";
    public const string GetSystemLanguage = "getSysLanguage";
    public const string LoginCheck = "loginCheck";
    public const string AccountSwitch = "accountSwitch";
    public const string OrderPay = "orderPay";
    public const string NativeFlag = "isNativeFlag";
    public const string Share = "share";

    public string CommandName;
    // The initialisation's configuration values and debug marker.
    public string AppId = "";
    public string AppKey = "";
    public string ProductIds = "";
    public string ChannelId = "";
    public string ServerAddress = "";
    public string VersionText = "";
    public string DebugMarker = "";
    // Purchases and logins.
    public string PayKind = "";
    public string ProductId = "";
    public string ProductName = "";
    public string OrderText = "";
    public string LoginKind = "";
    public float Price;
    public int Count;
    // Speech and shares.
    public string Stamp = "";
    public int Value;
    public string Text = "";
    public string Url = "";

    static Dictionary<string, int> commandTable;

    static Dictionary<string, int> CommandTable()
    {
        if (commandTable == null)
        {
            string[] names = {
                Init, Pay, Login, Logout, Exit, PayChoose, OpenListener, CloseListener, GetDeviceId, GetSystemLanguage,
                LoginCheck, AccountSwitch, OrderPay, NativeFlag, Share,
            };
            var table = new Dictionary<string, int>(names.Length);
            for (int i = 0; i < names.Length; i++)
                table[names[i]] = i;
            commandTable = table;
        }
        return commandTable;
    }

    public override ParamObject BuildParams()
    {
        var p = new ParamObject();
        p.Put(GameProtocolTable.NativeCommandKey, CommandName);
        p.Put(GameProtocolTable.NativeUserKey, UserDataManager.Instance.SelfUserId);
        int command;
        if (CommandName == null || !CommandTable().TryGetValue(CommandName, out command))
            return p;
        switch (command)
        {
            case 0:
                p.Put("appId", AppId);
                p.Put("appKey", AppKey);
                p.Put("products", ProductIds);
                p.Put("channel", ChannelId);
                p.Put("server", ServerAddress);
                p.Put("version", VersionText);
                p.Put("debug", DebugMarker);
                break;
            case 1:
                p.Put("payKind", PayKind);
                PutOptional(p, "productId", ProductId);
                AddAdapterPayParams(p);
                break;
            case 2:
                p.Put("loginKind", LoginKind);
                break;
            case 5:
                p.Put("productId", ProductId);
                p.Put("productName", ProductName);
                p.Put("order", OrderText);
                p.Put("price", Price);
                p.Put("count", Count);
                break;
            case 6:
                p.Put("time_stamp", Stamp);
                p.Put("value", Value);
                break;
            case 12:
                p.Put("order", OrderText);
                AddAdapterPayParams(p);
                break;
            case 14:
                PutOptional(p, "text", Text);
                PutOptional(p, "url", Url);
                break;
        }
        return p;
    }

    // An unconfigured channel has no adapter: the command goes without its entries.
    static void AddAdapterPayParams(ParamObject p)
    {
        IChannelAdapter adapter = DeviceService.GetChannelAdapter();
        if (adapter != null)
            adapter.AddPayParams(p);
    }

    static void PutOptional(ParamObject p, string key, string value)
    {
        if (!CommonUtil.IsNullOrEmpty(value))
            p.Put(key, value);
    }
}
