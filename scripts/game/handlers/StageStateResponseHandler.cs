// The stage activity's state module: every reply updates the stage's state; the
// entering one also counts for the tasks and achievements, and its busy error
// shows the busy notice.
using G = GameProtocolTable;

public class StageStateResponseHandler : ResponseHandlerBase
{
    const int EnteredEvent = 55;

    static readonly ActionTable successCases = new ActionTable(G.C2, 0, G.C1, 0, G.C5, 0, G.C3, 0, G.C9, 0, G.C8, 0);

    public override void OnSuccess(BaseDto record)
    {
        int action;
        if (!successCases.TryGet(record.ActionName, out action))
            return;
        StageStateManager.Instance.ApplyState(record as StageStateDto);
        if (record.ActionName != G.C2)
            return;
        TaskManager.Instance.ReportProgress(EnteredEvent, 1, 1, "", 0);
        ProgressTracker.Instance.AddProgress(EnteredEvent, 1, true);
    }

    public override void OnError(BaseDto record)
    {
        base.OnError(record);
        ActivityErrors.ShowBusyNotice(record);
    }
}
