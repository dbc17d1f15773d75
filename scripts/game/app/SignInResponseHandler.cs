// The sign-in reply: the session's default request entries, the server's
// configuration, and the version decision (event 5 for another major version,
// 4 for another minor one, 2 for the same version).
using System.Collections;

public class SignInResponseHandler : ResponseHandlerBase
{
    const string SignedInLine = "signed in";
    const string MajorLine = "another major version: ";
    const string MinorLine = "another version: ";
    const string SameLine = "same version: ";
    const string VersionSeparator = ".";

    public override void OnSuccess(BaseDto record)
    {
        ParamObject p = record.Param;
        App.Http.SetCommonParam(GameProtocolTable.CommonKeyChannel, p.GetParam<string>(GameProtocolTable.SignInChannelKey));
        App.Http.SetCommonParam(GameProtocolTable.CommonKeyResourceVersion,
            p.GetParam(GameProtocolTable.SignInResourceVersionKey, 0).ToString());
        App.Http.SetCommonParam(GameProtocolTable.CommonKeyDevice, p.GetParam<string>(GameProtocolTable.SignInDeviceKey));
        LogUtil.Log(SignedInLine);

        string clientVersion = AppManager.Config.versionText;
        Hashtable table = p.GetResult<Hashtable>(GameProtocolTable.ConfigTableKey);
        string serverVersion = Text(table, GameProtocolTable.ConfigServerVersionKey);
        // A version without a numeric first part ends the hook here.
        int serverMajor = int.Parse(serverVersion.Split(VersionSeparator[0])[0]);
        int clientMajor = int.Parse(clientVersion.Split(VersionSeparator[0])[0]);

        App.LoadTasks.ResourceVersion = CommonUtil.GetValue(table, GameProtocolTable.ConfigResourceVersionKey, 0);
        App.ImageBaseUrl = Text(table, GameProtocolTable.ConfigImageUrlKey);
        string content = Text(table, GameProtocolTable.ConfigContentUrlKey);
        App.ContentUrl = CommonUtil.UrlDecode(content);
        if (!CommonUtil.IsNullOrEmpty(content) && !CommonUtil.IsNullOrEmpty(App.ContentUrl))
            DeviceService.RebuildContentPath(App.ContentUrl);
        RecordBase.LoginFlag1 = CommonUtil.GetValue(table, GameProtocolTable.ConfigFlag1Key, 0) == 0;
        RecordBase.LoginFlag2 = CommonUtil.GetValue(table, GameProtocolTable.ConfigFlag2Key, 0) == 1;
        RecordBase.LoginFlag3 = CommonUtil.GetValue(table, GameProtocolTable.ConfigFlag3Key, 0) == 1;
        RecordBase.LoginFlag4 = CommonUtil.GetValue(table, GameProtocolTable.ConfigFlag4Key, 0) == 1;
        RecordBase.LoginFlag5 = Text(table, GameProtocolTable.ConfigFlag5Key) == GameProtocolTable.ErrorStatus;
        RecordBase.LoginText = Text(table, GameProtocolTable.ConfigLoginTextKey);

        if (serverMajor != clientMajor)
        {
            LogUtil.Log(MajorLine, serverVersion);
            App.DispatchEvent(DvEventType.ForcedUpdate, record);
        }
        else if (serverVersion != clientVersion)
        {
            LogUtil.Log(MinorLine, serverVersion);
            App.DispatchEvent(DvEventType.UpdateNotice, record);
        }
        else
        {
            LogUtil.Log(SameLine, serverVersion);
            App.DispatchEvent(DvEventType.SessionInfo, record);
        }

        if (table != null && table.Contains(GameProtocolTable.ConfigEventStartKey))
            RecordBase.EventStartText = Text(table, GameProtocolTable.ConfigEventStartKey);
        if (table != null && table.Contains(GameProtocolTable.ConfigEventEndKey))
            RecordBase.EventEndText = Text(table, GameProtocolTable.ConfigEventEndKey);
        if (table != null && table.Contains(GameProtocolTable.ConfigContentPartKey))
            RecordBase.ContentPathPart = Text(table, GameProtocolTable.ConfigContentPartKey);
        // From the path's base every time: a second sign-in does not stack the part twice.
        DeviceService.SetContentPart(RecordBase.ContentPathPart + GameProtocolTable.ContentPathTail);
    }

    public override void OnSendFailed(BaseDto record)
    {
        base.OnSendFailed(record);
        App.DispatchEvent(DvEventType.SignInFailed, record);
    }

    static string Text(Hashtable table, string key) { return CommonUtil.GetValue<string>(table, key); }
}
