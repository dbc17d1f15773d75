// The event activity's state module: its one reply updates the event's state.
using G = GameProtocolTable;

public class EventStateResponseHandler : ResponseHandlerBase
{
    const string EntryLine = "event state reply";
    const string ResultLine = "event state result ";

    static readonly ActionTable successCases = new ActionTable(G.C1, 0);

    public override void OnSuccess(BaseDto record)
    {
        LogUtil.Log(EntryLine);
        LogUtil.Log(ResultLine, record.Param.ResultToJson());
        int action;
        if (successCases.TryGet(record.ActionName, out action))
            EventStateManager.Instance.ApplyState(record as EventStateDto);
    }
}
