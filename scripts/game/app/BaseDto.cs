// The record of one server request and, once the reply is in, of its answer. The
// id comes from a counter that starts at 10000 and matches the reply to the
// pending record; each callback fires at most once, on the main thread, also when
// a reply thread and the main thread both try.
using System.Threading;

public class BaseDto
{
    static long idCounter = 10000;

    public AppManager Owner;
    public string ModuleName;
    public string ActionName;
    public DtoCallback ServiceCallback;
    public DtoCallback Callback;
    public object Args;
    public ParamObject Param;
    public int UserId;
    long id;
    bool isSuccess;
    bool isError;
    bool isSendFailed;
    public int StatusDetail;

    public BaseDto() { }

    public long Id { get { return id; } }

    // Records are created and posted on the main thread: the counter takes no lock.
    public long GetId()
    {
        if (id == 0)
            id = idCounter++;
        return id;
    }

    public void SetId(long value) { id = value; }

    public virtual ParamObject BuildParams() { return RequestParamBuilder.BuildParamObject(ModuleName, ActionName); }

    public bool IsSuccess()
    {
        if (Param != null)
            isSuccess = StatusIs(GameProtocolTable.SuccessStatus);
        return isSuccess;
    }

    public bool IsError()
    {
        if (Param != null)
            isError = StatusIs(GameProtocolTable.ErrorStatus);
        return isError;
    }

    public bool IsSendFailed()
    {
        if (Param != null)
            isSendFailed = StatusIs(GameProtocolTable.SendFailedStatus);
        return isSendFailed;
    }

    public void SetSuccess(bool value) { isSuccess = value; }
    public void SetError(bool value) { isError = value; }
    public void SetSendFailed(bool value) { isSendFailed = value; }

    // A missing entry reads as null, which equals no status text.
    bool StatusIs(string status)
    {
        return string.CompareOrdinal(Param.GetResult<string>(GameProtocolTable.StatusKey), status) == 0;
    }

    public void FireServiceCallback()
    {
        DtoCallback callback = Interlocked.Exchange(ref ServiceCallback, null);
        if (callback == null)
            return;
        Owner.RunOnMainThreadDto(callback, this);
    }

    public void FireCallback()
    {
        DtoCallback callback = Interlocked.Exchange(ref Callback, null);
        if (callback == null)
            return;
        Owner.RunOnMainThreadDto(callback, this);
    }

    public bool HasResult(object key) { return Param != null && Param.HasResult(key); }
    public T GetResult<T>(object key) { return Param.GetResult<T>(key); }
    public T GetResult<T>(object key, T defaultValue) { return Param.GetResult(key, defaultValue); }
    public T As<T>() where T : BaseDto { return (T)this; }
}
