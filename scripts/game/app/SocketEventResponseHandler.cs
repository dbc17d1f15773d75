// The socket transport's events as replies of the core module: connection, login,
// room and error events become event 15 with a SocketState and the record.
using System.Collections.Generic;
using Mpx.Core;
using Mpx.Entities;

public class SocketEventResponseHandler : ResponseHandlerBase
{
    const string EventLine = "socket event ";
    const string RefusedLine = "login refused: ";
    const string RoomLine = "room event ";
    const string UserLine = "room user ";
    const string ErrorLine = "socket error";
    const string FailedLine = "socket event failed";

    static readonly Dictionary<string, int> subKinds = new Dictionary<string, int> {
        { GameProtocolTable.SocketConnectionModule, 0 }, { GameProtocolTable.SocketLoginModule, 1 },
        { GameProtocolTable.SocketRoomJoinModule, 2 }, { GameProtocolTable.SocketRoomUserModule, 3 },
        { GameProtocolTable.SocketErrorModule, 4 },
    };
    static readonly Dictionary<string, int> loginCodes = new Dictionary<string, int> {
        { GameProtocolTable.LoginErrorCode1, 0 }, { GameProtocolTable.LoginErrorCode2, 1 },
    };

    static int SubKind(BaseDto record)
    {
        string name = record.Param.GetResult<string>(GameProtocolTable.ModuleKey);
        int kind;
        return name != null && subKinds.TryGetValue(name, out kind) ? kind : -1;
    }

    public override void OnSuccess(BaseDto record)
    {
        int kind = SubKind(record);
        LogUtil.Log(EventLine, kind);
        switch (kind)
        {
            case 0: Raise(SocketState.Connected, record); break;
            case 1: Raise(SocketState.LoggedIn, record); break;
            case 2:
                LogUtil.Log(RoomLine, kind);
                Raise(SocketState.RoomJoined, record);
                break;
            case 3:
                var user = record.Param.GetResultObject(GameProtocolTable.SocketUserKey) as User;
                if (user != null)
                    LogUtil.Log(UserLine, user.Name, " ", user.Id);
                Raise(SocketState.RoomLeft, record);
                break;
            case 4: LogUtil.Log(ErrorLine); break;
        }
    }

    public override void OnError(BaseDto record)
    {
        LogUtil.Log(FailedLine);
        base.OnError(record);
        int kind = SubKind(record);
        if (kind == 2)
            LogUtil.Log(RoomLine, kind);
        if (kind >= 0 && kind <= 2)
            OnOtherStatus(kind, record);
        else if (kind == 4)
            LogUtil.Log(ErrorLine);
    }

    void OnOtherStatus(int kind, BaseDto record)
    {
        switch (kind)
        {
            case 0: Raise(SocketState.ConnectFailed, record); break;
            case 1:
                string text = record.Param.GetResult<string>(GameProtocolTable.ReasonKey);
                if (CommonUtil.IsNullOrEmpty(text))
                    text = record.Param.GetResult(MpClient.ErrorCodeKey, 0).ToString();
                int code;
                if (!loginCodes.TryGetValue(text, out code))
                    return;
                if (code == 1)
                    LogUtil.Log(RefusedLine, text);
                App.DispatchEvent(DvEventType.Connection, new object[] { SocketState.LoginRefused, text, record });
                break;
            case 2:
                if (record.Param.GetResult<string>(GameProtocolTable.StatusKey) == GameProtocolTable.ErrorStatus)
                    Raise(SocketState.RoomLeft, record);
                break;
        }
    }

    void Raise(SocketState state, BaseDto record) { App.DispatchEvent(DvEventType.Connection, new object[] { state, record }); }
}
