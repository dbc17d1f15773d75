// Calls handed to the main thread from any thread; the frame runs the oldest one.
using System.Collections.Generic;

public class MainThreadQueue
{
    readonly Queue<MainThreadCall> calls = new Queue<MainThreadCall>();
    readonly object callsLock = new object();

    public int Count { get { lock (callsLock) return calls.Count; } }

    public void Enqueue(MainThreadCall call)
    {
        lock (callsLock)
            calls.Enqueue(call);
    }

    // At most one call per frame; the call runs outside the lock.
    public void Drain()
    {
        MainThreadCall call;
        lock (callsLock)
        {
            if (calls.Count == 0)
                return;
            call = calls.Dequeue();
        }
        call.Invoke();
    }
}
