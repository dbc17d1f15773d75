// The channel adapters by channel identifier: 21 identifiers of ten adapter
// classes, one adapter made per identifier on its first request and kept for the
// process. Native replies are routed here: the speech plug-in's to its adapter,
// every other one to the configured channel's adapter. Main thread only.
using System;
using System.Collections.Generic;

public class HandlerRegistry
{
    const string DispatchLine = "native reply: ";

    static HandlerRegistry instance;

    AppManager owner;
    readonly Dictionary<string, Type> handlerTypes = new Dictionary<string, Type>();
    readonly Dictionary<string, IChannelAdapter> handlers = new Dictionary<string, IChannelAdapter>();

    // The channel identifiers, in registration order, with their adapter classes.
    public static readonly string[] ReceiptChannels = { "gp1", "gp2", "gp3", "gp4" };
    public static readonly string[] ChooserChannels = { "pc1", "pc2", "pc3", "pc4" };
    public static readonly string[] StoreChannels = {
        GameProtocolTable.NativeChannelConfigured, "appstore_hd", "appstore_cn", "appstore_tw", "appstore_en", "appstore_jp",
    };
    public const string TokenChannel = "tk1";
    public const string TokenPlainChannel = "tk2";
    public const string TokenDelayedChannel = "tk3";
    public const string TokenExitChannel = "tk4";
    public const string OrderChannel = "od1";
    public const string OfflineChannel = "offline";

    HandlerRegistry()
    {
        foreach (string name in ReceiptChannels)
            Register(name, typeof(ReceiptChannelAdapter));
        foreach (string name in ChooserChannels)
            Register(name, typeof(PayChooserAdapter));
        Register(TokenChannel, typeof(TokenLoginAdapter));
        Register(TokenPlainChannel, typeof(TokenLoginAdapterPlain));
        Register(TokenDelayedChannel, typeof(TokenLoginAdapterDelayed));
        Register(TokenExitChannel, typeof(TokenLoginAdapterExit));
        Register(OrderChannel, typeof(OrderChannelAdapter));
        Register(OfflineChannel, typeof(OfflineChannelAdapter));
        foreach (string name in StoreChannels)
            Register(name, typeof(StorePurchaseAdapter));
        Register(GameProtocolTable.NativeSpeechPlat, typeof(SpeechAdapter));
    }

    public static HandlerRegistry Instance
    {
        get
        {
            if (instance == null)
                instance = new HandlerRegistry();
            return instance;
        }
    }

    public AppManager Owner { get { return owner; } set { owner = value; } }

    public void Register(string name, Type handlerClass)
    {
        if (!string.IsNullOrEmpty(name))
            handlerTypes[name] = handlerClass;
    }

    // Null for an empty or unknown name; a class that is not an adapter fails with an
    // invalid cast when first asked for, and nothing is kept.
    public IChannelAdapter GetHandler(string name)
    {
        if (string.IsNullOrEmpty(name))
            return null;
        IChannelAdapter handler;
        if (handlers.TryGetValue(name, out handler))
            return handler;
        Type type;
        if (!handlerTypes.TryGetValue(name, out type))
            return null;
        handler = (IChannelAdapter)Activator.CreateInstance(type);
        handlers[name] = handler;
        return handler;
    }

    public void Dispatch(ParamObject message)
    {
        LogUtil.Log(DispatchLine, message);
        string source = message.GetResult<string>(GameProtocolTable.NativePlatKey);
        if (!string.IsNullOrEmpty(source) && source == GameProtocolTable.NativeSpeechPlat)
        {
            IChannelAdapter speech = GetHandler(GameProtocolTable.NativeSpeechPlat);
            if (speech != null)
                speech.OnNativeReply(message);
            return;
        }
        IChannelAdapter configured = DeviceService.GetChannelAdapter();
        if (configured != null)
            configured.OnNativeReply(message);
    }
}
