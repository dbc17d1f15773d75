// The template every response handler shares: the server time of the reply, the
// status, one of three hooks, then the record's two callbacks on the main thread.
// It runs on the thread that delivers the reply; hooks reach the scene only
// through the manager's main-thread operations.
using System;
using System.Collections.Generic;

public abstract class ResponseHandlerBase : IResponseHandler
{
    const string SendFailedLabel = "request not sent: ";
    const string ErrorLabel = "request refused: ";
    const string ResultLabel = " reply: ";
    const string HookFailedLabel = "reply not applied: ";
    const string NoStatusLabel = "reply without a status: ";
    const string StatusTypeLabel = "reply whose status is not a text: ";

    static readonly Dictionary<string, int> statusCases = new Dictionary<string, int> {
        { GameProtocolTable.SuccessStatus, 0 }, { GameProtocolTable.ErrorStatus, 1 }, { GameProtocolTable.SendFailedStatus, 2 },
    };
    static readonly object timeLock = new object();

    ResponseHandlerRegistry registry;
    DtoCallback listener;

    public ResponseHandlerRegistry Registry { get { return registry; } }
    public AppManager App { get { return registry.Owner; } }
    public RequestTable Requests { get { return App.Requests; } }

    public void HandleResponse(BaseDto record)
    {
        ParamObject p = record.Param;
        if (p.HasResult(GameProtocolTable.ServerTimeKey))
            SyncServerTime(p.GetResult<string>(GameProtocolTable.ServerTimeKey));
        object statusValue = p.GetResultObject(GameProtocolTable.StatusKey);
        string status = statusValue as string;
        if (status == null)
            LogUtil.LogWarning(statusValue == null ? NoStatusLabel : StatusTypeLabel, record.ModuleName, " ", record.ActionName);
        record.StatusDetail = p.GetResult(GameProtocolTable.DetailKey, 0);
        int hook;
        if (status != null && statusCases.TryGetValue(status, out hook))
        {
            // A hook that fails on a bad reply still leaves the record completed.
            try
            {
                if (hook == 0)
                    OnSuccess(record);
                else if (hook == 1)
                    OnError(record);
                else
                    OnSendFailed(record);
            }
            catch (Exception e)
            {
                App.RunOnMainThread(HttpChannel.WarnOnMainThread, CommonUtil.Concat(HookFailedLabel, record.ModuleName, " ", e.Message));
            }
        }
        record.FireServiceCallback();
        record.FireCallback();
        if (listener != null)
            App.RunOnMainThreadDto(listener, record);
    }

    // Replies may overlap: the last writer wins, but each write is whole.
    static void SyncServerTime(string text)
    {
        lock (timeLock)
        {
            RecordBase.PreviousServerTime = RecordBase.ServerTime;
            RecordBase.ServerTimeText = text;
            RecordBase.ServerTime = CommonUtil.ParseDateTime(text);
            RecordBase.LocalTimeAtSync = CommonUtil.LocalClock();
            if (!RecordBase.TimeSynced)
            {
                RecordBase.FirstServerTime = RecordBase.ServerTime;
                RecordBase.FirstServerTimeCopy = RecordBase.ServerTime;
            }
            RecordBase.TimeSynced = true;
        }
    }

    public virtual void SetRegistry(ResponseHandlerRegistry registry) { this.registry = registry; }
    public virtual void SetListener(DtoCallback listener) { this.listener = listener; }

    public virtual void OnSendFailed(BaseDto record)
    {
        LogUtil.Log(SendFailedLabel, record.Param.ParamsToJson(), ResultLabel, record.Param.ResultToJson());
    }

    public virtual void OnError(BaseDto record)
    {
        LogUtil.LogWarning(ErrorLabel, record.Param.ParamsToJson(), ResultLabel, record.Param.ResultToJson());
    }

    public virtual void OnSuccess(BaseDto record) { }
}
