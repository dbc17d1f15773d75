// The module of records kept in the local record cache: loaded and saved records
// are kept, a changed one is laid over the kept copy; saving counts for the tasks
// and achievements.
using G = GameProtocolTable;

public class RecordCacheResponseHandler : ResponseHandlerBase
{
    const string EntryLine = "record cache reply";
    const string ResultLine = "record cache result ";
    const string ErrorLine = "record cache error";
    const int SavedEvent = 54;

    static readonly ActionTable successCases = new ActionTable(G.C1, 0, G.C2, 0, G.C4, 1);

    public override void OnSuccess(BaseDto record)
    {
        LogUtil.Log(EntryLine);
        LogUtil.Log(ResultLine, record.Param.ResultToJson());
        int action;
        if (!successCases.TryGet(record.ActionName, out action))
            return;
        var cached = record as RecordCacheDto;
        if (action == 1)
        {
            LocalRecordCache.Instance.ApplyRecordReply(cached);
            return;
        }
        LocalRecordCache.Instance.StoreFromReply(cached);
        if (record.ActionName != G.C2)
            return;
        ProgressTracker.Instance.AddProgress(SavedEvent, 1, true);
        TaskManager.Instance.ReportProgress(SavedEvent, 1, 1, "", 0);
    }

    public override void OnError(BaseDto record)
    {
        base.OnError(record);
        LogUtil.Log(ErrorLine);
        LogUtil.Log(ResultLine, record.Param.ResultToJson());
        ActivityErrors.ShowBusyNotice(record);
    }
}
