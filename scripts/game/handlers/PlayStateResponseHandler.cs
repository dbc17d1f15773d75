// The play activity's state module: its four replies update the play's state.
using G = GameProtocolTable;

public class PlayStateResponseHandler : ResponseHandlerBase
{
    const string EntryLine = "play state reply";
    const string ResultLine = "play state result ";
    const string ErrorLine = "play state error";

    static readonly ActionTable successCases = new ActionTable(G.C1, 0, G.C2, 0, G.C4, 0, G.C5, 0);

    public override void OnSuccess(BaseDto record)
    {
        LogUtil.Log(EntryLine);
        LogUtil.Log(ResultLine, record.Param.ResultToJson());
        int action;
        if (successCases.TryGet(record.ActionName, out action))
            PlayStateManager.Instance.ApplyState(record as PlayStateDto);
    }

    public override void OnError(BaseDto record)
    {
        base.OnError(record);
        LogUtil.Log(ErrorLine);
        LogUtil.Log(ResultLine, record.Param.ResultToJson());
        ActivityErrors.ShowBusyNotice(record);
    }
}
