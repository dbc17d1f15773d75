// What the game's scripts ask of the device and the platform: device facts, the
// content folders, the language, the channel and its adapter, and the script side
// of the native plug-in bridge, where a native command is filed under its name
// until the plug-in's reply ("NativeCallBack" to "Global") comes back. Main thread
// only; its state is static.
using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using NorvaEngine;

public static class DeviceService
{
    const string CallLabel = "native call: ";
    const string AnswerLabel = "native answer: ";
    const string NoRecordLabel = "native call without a record";
    const string BadTypeLabel = "native answer of an unsupported type";
    const string LanguageFailed = "system language not read: ";
    const string LanguageLine = "system language: ";
    const string PlatformLine = "platform ";
    const string EditorLine = "content for the editor";
    const string DesktopLine = "content for the desktop";
    const string DeviceLine = "content for the device";
    const string MobileLine = "content for the mobile platform";
    const string EditorDataPart = "Assets";
    const string EditorContentLiteral = "/../";
    const string MobileContentLiteral = "/sdcard/";
    const string EditorTag = "editor";
    const string DesktopTag = "desktop";
    const string DesktopTag2 = "desktop2";
    const string MobileTag = "android";
    const string NativeFlagExpected = "1";
    const string OutsideLine = "DeviceService: a content folder outside the content root is refused: ";
    const string DeviceTypeUnknown = "Unknown";
    static readonly string[] DeviceTypeNames = { DeviceTypeUnknown, "Handheld", "Console", "Desktop" };
    static readonly string[] DescriptionLabels = { "model: ", " name: ", " type: ", " system: ", " memory: " };
    static readonly string[] EnabledLanguages = { "zh-Hans", "en", "zh-Hant", "ja", "ko", "th" };
    static readonly string[] ChannelGroup = { "gp1", "gp2", "gp3", "gp4", "mm1", "mm2", "mm3" };

    public static AppManager appManager;
    public static bool nativeCallsDisabled;
    public static Dictionary<string, int> enabledLanguageTags;
    public static Dictionary<string, NativeCommandDto> pendingNativeRequests;
    public static int languageIndex;
    public static string nativeFlagCache;
    public static string contentBasePath;
    public static string platformTag;
    public static string localDataPath;
    public static string lastStamp;
    // The path the sign-in's content part is put after, and the folder that every
    // content file must lie in.
    static string basePath;
    static string contentRoot;

    static DeviceService()
    {
        nativeCallsDisabled = false;
        enabledLanguageTags = new Dictionary<string, int>();
        pendingNativeRequests = new Dictionary<string, NativeCommandDto>();
        languageIndex = 0;
    }

    public static string ContentRoot { get { return contentRoot; } }

    public static void Init()
    {
        FillEnabledLanguageTags();
        AppConfig config = AppManager.Config;
        var init = appManager.Dtos.Create<NativeCommandDto>();
        init.AppId = config.setting1;
        init.AppKey = config.setting4;
        init.ProductIds = config.setting5;
        init.ChannelId = config.channel;
        init.ServerAddress = config.setting0;
        init.VersionText = config.versionText;
        init.DebugMarker = LogUtil.isDebugBuild ? GameProtocolTable.TrueText : "";
        SendNativeRequest(NativeCommandDto.Init, init);
        int platform = (int)Application.platform;
        LogUtil.Log(PlatformLine, platform);
        BuildContentPaths(platform, config);
    }

    static void FillEnabledLanguageTags()
    {
        foreach (string tag in EnabledLanguages)
            enabledLanguageTags[tag] = 1;
    }

    static void BuildContentPaths(int platform, AppConfig config)
    {
        string separator = GameProtocolTable.PathSeparator;
        string folder = config.contentFolder;
        string root = null;
        switch (platform)
        {
            case 0:
            case 7:
            case 2:
            case 1:
                root = Application.dataPath + EditorContentLiteral;
                basePath = root + folder + separator;
                if (platform != 1)
                    localDataPath = Application.dataPath.Replace(EditorDataPart, "") + separator;
                platformTag = platform == 2 ? DesktopTag : platform == 1 ? DesktopTag2 : EditorTag;
                LogUtil.Log(platform == 2 || platform == 1 ? DesktopLine : EditorLine);
                break;
            case 8:
                root = DeviceRoot();
                basePath = root + folder + separator;
                localDataPath = Application.persistentDataPath + separator;
                platformTag = GameProtocolTable.DeviceTag;
                LogUtil.Log(DeviceLine);
                break;
            case 11:
                root = IsNativeFlagSet() ? MobileContentLiteral : Application.persistentDataPath + separator;
                basePath = root + folder + separator;
                localDataPath = Application.persistentDataPath + separator;
                platformTag = MobileTag;
                LogUtil.Log(MobileLine);
                break;
            default:
                basePath = null;
                break;
        }
        basePath = CommonUtil.Concat(basePath, config.contentSubFolder, separator, config.resourceVersion, separator);
        contentBasePath = basePath;
        if (root != null)
        {
            contentRoot = root;
            LocalStoreBase.ContentFolder = root;
        }
    }

    // The application's folder (the persistent folder without its last part) and the
    // cache folder under it. A persistent folder without that part is kept whole.
    static string DeviceRoot()
    {
        string persistent = Application.persistentDataPath + GameProtocolTable.PathSeparator;
        int at = persistent.LastIndexOf(GameProtocolTable.DocumentsFolderLiteral, StringComparison.Ordinal);
        string application = at >= 0 ? persistent.Substring(0, at) : persistent;
        return application + GameProtocolTable.CachesFolderLiteral;
    }

    // The server names the content folder; it must stay inside the content root.
    public static void RebuildContentPath(string folder)
    {
        if ((int)Application.platform != 8)
            return;
        AppConfig config = AppManager.Config;
        string persistent = Application.persistentDataPath + GameProtocolTable.PathSeparator;
        int at = persistent.LastIndexOf(GameProtocolTable.DocumentsFolderLiteral, StringComparison.Ordinal);
        string application = at >= 0 ? persistent.Substring(0, at) : persistent;
        string candidate = CommonUtil.Concat(application + folder, config.contentSubFolder, GameProtocolTable.PathSeparator,
            config.resourceVersion, GameProtocolTable.PathSeparator);
        if (!InsideRoot(candidate))
        {
            LogUtil.LogWarning(OutsideLine, folder);
            return;
        }
        basePath = candidate;
        contentBasePath = candidate;
    }

    // The sign-in's content part after the base path, never after an earlier part.
    public static void SetContentPart(string part)
    {
        string candidate = basePath + part;
        if (!InsideRoot(candidate))
        {
            LogUtil.LogWarning(OutsideLine, part);
            return;
        }
        contentBasePath = candidate;
    }

    // Platforms without a content root hold nothing to it.
    static bool InsideRoot(string folderPath)
    {
        if (contentRoot == null)
            return true;
        try
        {
            return LocalStoreBase.IsInsideContentFolder(folderPath + "x");
        }
        catch (ArgumentException)
        {
            return false;
        }
    }

    // The native request road.

    public static void SendNativeRequest(string command, BaseDto record)
    {
        if (record == null)
            record = appManager.Dtos.Create<NativeCommandDto>();
        var native = (NativeCommandDto)record;
        native.CommandName = command;
        native.Param = native.BuildParams();
        pendingNativeRequests[command] = native;
        CallNative(CallLabel, native.Param.ParamsToJson());
    }

    public static void CallNative(string label, string json)
    {
        LogUtil.Log(label, json);
        if (!nativeCallsDisabled)
            NativeToolkit.SendCommand(label, json);
    }

    public static string CallNativeRetRaw(string label, string json)
    {
        if (nativeCallsDisabled)
            return "";
        return NativeToolkit.SendCommandForResult(label, json);
    }

    public static T CallNativeRet<T>(string command, BaseDto record) where T : class
    {
        if (record == null)
            record = appManager != null ? appManager.Dtos.Create<NativeCommandDto>() : new NativeCommandDto();
        var native = (NativeCommandDto)record;
        native.CommandName = command;
        string answer = CallNativeRetRaw(CallLabel, native.BuildParams().ParamsToJson());
        LogUtil.LogError(AnswerLabel, answer);
        if (typeof(T) == typeof(ParamObject))
            return ParamObject.FromJsonToParams(answer) as T;
        if (typeof(T) == typeof(string))
            return answer as T;
        LogUtil.LogError(BadTypeLabel);
        return null;
    }

    public static T CallNativeRetFor<T>(NativeCommandDto record) where T : class
    {
        if (record == null)
        {
            LogUtil.LogError(NoRecordLabel);
            return null;
        }
        return CallNativeRet<T>(record.CommandName, record);
    }

    public static T GetNativeValue<T>(string command, BaseDto record, string key)
    {
        ParamObject answer = CallNativeRet<ParamObject>(command, record);
        return answer == null ? default(T) : answer.GetResult<T>(key);
    }

    public static NativeCommandDto GetPendingRequest(string command)
    {
        NativeCommandDto record;
        return command != null && pendingNativeRequests.TryGetValue(command, out record) ? record : null;
    }

    public static bool RemovePendingRequest(string command) { return command != null && pendingNativeRequests.Remove(command); }

    public static void SendStampedNativeRequest(string command, int value)
    {
        if (CommonUtil.IsNullOrEmpty(command))
            return;
        string stamp = CommonUtil.LocalClock().Ticks.ToString();
        lastStamp = stamp;
        var record = appManager.Dtos.Create<NativeCommandDto>();
        record.Stamp = stamp;
        record.Value = value;
        SendNativeRequest(command, record);
    }

    // Device facts and the language.

    public static string GetDeviceId()
    {
        string id = GetNativeValue<string>(NativeCommandDto.GetDeviceId, null, GameProtocolTable.NativeDeviceIdKey);
        return CommonUtil.IsNullOrEmpty(id) ? SystemInfo.deviceUniqueIdentifier : id;
    }

    public static string GetSystemLanguage()
    {
        try
        {
            return GetNativeValue<string>(NativeCommandDto.GetSystemLanguage, null, GameProtocolTable.NativeLanguageKey);
        }
        catch (Exception e)
        {
            LogUtil.LogError(LanguageFailed, e.Message);
            return EnabledLanguages[1];
        }
    }

    public static void ResolveLanguage()
    {
        if (languageIndex != 0)
            return;
        LogUtil.Log(LanguageLine, GetSystemLanguage());
        languageIndex = 1;
    }

    public static int GetLanguageIndex() { return languageIndex; }

    public static string GetSystemDescription()
    {
        return CommonUtil.Concat(DescriptionLabels[0], GetDeviceModel(), DescriptionLabels[1], GetDeviceName(),
            DescriptionLabels[2], DeviceTypeName(GetDeviceType()), DescriptionLabels[3], GetOperatingSystem(),
            DescriptionLabels[4], GetSystemMemorySize());
    }

    static string DeviceTypeName(int type) { return type >= 0 && type < DeviceTypeNames.Length ? DeviceTypeNames[type] : DeviceTypeUnknown; }

    public static int GetSystemMemorySize() { return SystemInfo.systemMemorySize; }
    public static string GetDeviceModel() { return SystemInfo.deviceModel; }
    public static string GetDeviceName() { return SystemInfo.deviceName; }
    public static int GetDeviceType() { return SystemInfo.deviceType; }
    public static string GetOperatingSystem() { return SystemInfo.operatingSystem; }

    // The configuration and the channel.

    public static int GetResourceVersion() { return AppManager.Config.resourceVersion; }
    public static string GetCurrencyPrefix() { return AppManager.Config.pricePrefix; }
    public static string GetChannel() { return AppManager.Config.channel; }
    // The build's distribution, which goods restricted to distributions name.
    public static string GetDistributionTag() { return AppManager.Config == null ? "" : AppManager.Config.channel ?? ""; }
    public static bool IsChannelInGroup() { return Array.IndexOf(ChannelGroup, GetChannel()) >= 0; }
    public static bool IsNotChannel(string channel) { return string.CompareOrdinal(channel, GetChannel()) != 0; }
    public static bool IsNotConfigNumber(int number) { return number != AppManager.Config.configNumber; }
    public static IChannelAdapter GetChannelAdapter() { return HandlerRegistry.Instance.GetHandler(GetChannel()); }

    public static void OpenUrl(string url)
    {
        if (!CommonUtil.IsNullOrEmpty(url))
            Application.OpenURL(url);
    }

    public static Coroutine StartLocationQuery(float accuracy, float distance)
    {
        return appManager.StartCoroutine(LocationRoutine(accuracy, distance));
    }

    // Asks for one position; the service stops once it answered, failed or kept
    // initialising for the wait's length.
    static IEnumerator LocationRoutine(float accuracy, float distance)
    {
        NorvaEngine.LocationService location = Input.location;
        location.Start(accuracy, distance);
        for (int waited = 0; location.status == LocationServiceStatus.Initializing && waited < 20; waited++)
            yield return new WaitForSeconds(1f);
        location.Stop();
    }

    public static bool IsNativeFlagSet()
    {
        if (CommonUtil.IsNullOrEmpty(nativeFlagCache))
            nativeFlagCache = GetNativeValue<string>(NativeCommandDto.NativeFlag, null, NativeCommandDto.NativeFlag);
        LogUtil.LogError(AnswerLabel, nativeFlagCache);
        return string.CompareOrdinal(nativeFlagCache, NativeFlagExpected) == 0;
    }
}
