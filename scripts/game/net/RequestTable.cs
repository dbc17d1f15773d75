// What requests and replies share across threads: the pending records by id, the
// event listeners by event id and the main-thread queue, each under a lock of its
// own that is never held while a listener or callback runs.
using System.Collections.Generic;

public class RequestTable
{
    public readonly AppManager Owner;
    readonly Dictionary<DvEventType, CallFunc> listeners = new Dictionary<DvEventType, CallFunc>();
    readonly Dictionary<long, BaseDto> pending = new Dictionary<long, BaseDto>();
    public readonly MainThreadQueue MainThreadQueue = new MainThreadQueue();

    public RequestTable(AppManager owner) { Owner = owner; }

    public int PendingCount { get { lock (pending) return pending.Count; } }

    public BaseDto Find(long id)
    {
        lock (pending)
        {
            BaseDto record;
            return pending.TryGetValue(id, out record) ? record : null;
        }
    }

    public void Add(BaseDto record) { Set(record.GetId(), record); }

    public void Set(long id, BaseDto record)
    {
        lock (pending)
            pending[id] = record;
    }

    public void Remove(BaseDto record)
    {
        if (record == null)
            return;
        lock (pending)
            pending.Remove(record.Id);
    }

    // Finds and removes in one step, so that a reply and a failure racing for one
    // record complete it once.
    public BaseDto Take(long id)
    {
        lock (pending)
        {
            BaseDto record;
            if (!pending.TryGetValue(id, out record))
                return null;
            pending.Remove(id);
            return record;
        }
    }

    public void AddListener(DvEventType id, CallFunc listener)
    {
        lock (listeners)
            listeners[id] = listener;
    }

    public void RemoveListener(DvEventType id)
    {
        lock (listeners)
            listeners.Remove(id);
    }

    public CallFunc GetListener(DvEventType id)
    {
        lock (listeners)
        {
            CallFunc listener;
            return listeners.TryGetValue(id, out listener) ? listener : null;
        }
    }

    public CallFunc Dispatch(DvEventType id, object argument)
    {
        CallFunc listener = GetListener(id);
        if (listener == null)
            return null;
        if (Owner.IsMainThread())
            listener(argument);
        else
            QueueCall(listener, argument);
        return listener;
    }

    public void QueueCall(CallFunc callback, object argument)
    {
        var call = new MainThreadCall { ObjectArg = argument };
        call.AddObjectCallback(callback);
        MainThreadQueue.Enqueue(call);
    }

    public void QueueDtoCall(DtoCallback callback, BaseDto record)
    {
        var call = new MainThreadCall { DtoArg = record };
        call.AddDtoCallback(callback);
        MainThreadQueue.Enqueue(call);
    }

    public void QueueIntCall(IntCallback callback, int value)
    {
        var call = new MainThreadCall { IntArg = value };
        call.AddIntCallback(callback);
        MainThreadQueue.Enqueue(call);
    }
}
