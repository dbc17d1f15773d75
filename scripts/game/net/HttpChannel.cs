// The manager's road to the game server over HTTP: requests wait ordered by id,
// one goes out every half second, failed ones are sent again under a per-module
// policy, replies are tested for server-status texts and handed to their
// module's response handler after they land in the pending record. Everything
// runs on the main thread except reply processing, which gets a thread of its
// own unless the manager delivers on the calling thread.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Threading;
using NorvaEngine;

public class HttpChannel
{
    public const int QueueLimit = 500;
    const string QueueFullWarning = "HttpChannel: the send queue is full, the request fails";
    const string GiveUpLine = "HttpChannel: request not sent: ";
    const string ResultLine = "HttpChannel: transfer done: ";
    const string FailedLine = "HttpChannel: transfer failed: ";
    const string FailedMiddle = " / ";
    const string NotJsonLine = "HttpChannel: the reply is not a JSON table: ";
    const string ServerStatusLine = "HttpChannel: server status consumed the reply";
    const string NoHandlerLine = "HttpChannel: no handler for module ";
    const string NotPendingLine = "HttpChannel: no pending request for id ";
    const string ReplyFailedLine = "HttpChannel: reply failed: ";
    const string NotReachableLine = "HttpChannel: network not reachable";
    const string CarrierLine = "HttpChannel: network over the carrier";
    const string LocalLine = "HttpChannel: network over the local network";
    const string ThreadLine = "HttpChannel: thread ";

    static readonly Dictionary<string, int> moduleCases = new Dictionary<string, int> {
        { GameProtocolTable.SignInModule, 0 }, { GameProtocolTable.RetryModuleA, 0 },
        { GameProtocolTable.PaymentModule, 1 }, { GameProtocolTable.RetryModuleB, 2 },
    };
    static readonly Dictionary<string, int> statusCases = new Dictionary<string, int> {
        { GameProtocolTable.ServerStatus1, 0 }, { GameProtocolTable.ServerStatus2, 1 }, { GameProtocolTable.ServerStatus3, 1 },
        { GameProtocolTable.ResendStatus1, 2 }, { GameProtocolTable.ResendStatus2, 2 },
        { GameProtocolTable.ServerStatus4, 3 }, { GameProtocolTable.ServerStatus5, 4 },
    };

    readonly SortedDictionary<long, ParamObject> queue = new SortedDictionary<long, ParamObject>();
    readonly List<DownLoadData> results = new List<DownLoadData>();
    public string spareText = "";
    readonly AppManager appManager;
    readonly HttpTransport transport;
    readonly Thread creatorThread;
    readonly List<Thread> threads = new List<Thread>();
    int replyState;
    public float sendInterval = 0.5f;
    float lastSendTime;
    int retryBase = 3;

    public HttpChannel(AppManager appManager)
    {
        this.appManager = appManager;
        transport = new HttpTransport(appManager);
        creatorThread = Thread.CurrentThread;
        RefreshReachability();
    }

    public HttpTransport Transport { get { return transport; } }
    public int QueuedCount { get { lock (queue) return queue.Count; } }
    public int ResultCount { get { lock (results) return results.Count; } }

    public void Send(ParamObject p)
    {
        p.SetParam(GameProtocolTable.RetryCountKey, 0);
        Enqueue(p);
    }

    // At most six sends; while a session is active only as many as the request's
    // maximum-retry value allows (one without it). A request that may not go out
    // again, or finds the queue full, completes as not sent (event 11).
    public void Enqueue(ParamObject p)
    {
        LogUtil.IsDebug();
        int n = p.GetInt(GameProtocolTable.RetryCountKey);
        int m = p.HasParam(GameProtocolTable.MaxRetryKey) ? p.GetInt(GameProtocolTable.MaxRetryKey) : 1;
        if (n <= 5 && (!appManager.SessionActive || n < m))
        {
            lock (queue)
            {
                if (queue.Count < QueueLimit)
                {
                    p.SetParam(GameProtocolTable.RetryCountKey, n + 1);
                    queue[p.GetLong(GameProtocolTable.RequestIdKey)] = p;
                    return;
                }
            }
            LogUtil.LogWarning(QueueFullWarning);
        }
        else
        {
            LogUtil.Log(GiveUpLine, p);
        }
        appManager.DispatchEvent(DvEventType.SendFailed, p);
    }

    public void Update()
    {
        ProcessQueue();
        transport.SweepIfDue();
        ProcessResults();
    }

    void ProcessQueue()
    {
        ParamObject p;
        lock (queue)
        {
            if (queue.Count == 0 || Time.time - lastSendTime < sendInterval)
                return;
            lastSendTime = Time.time;
            var first = queue.Keys.GetEnumerator();
            first.MoveNext();
            long id = first.Current;
            p = queue[id];
            queue.Remove(id);
        }
        transport.TimeoutMs = 50000;
        int state = HttpTransport.connectionState;
        bool reachable = state != 1;
        if (state == 1 && appManager.SessionActive || state != 1 && !appManager.SessionActive)
            reachable = CheckReachable();
        if (!reachable)
        {
            appManager.DispatchEvent(DvEventType.SendFailed, p);
            return;
        }
        if (p.HasParam(GameProtocolTable.MethodKey))
        {
            string address = p.GetParam<string>(GameProtocolTable.AddressKey);
            if (p.GetParam<string>(GameProtocolTable.MethodKey) == GameProtocolTable.GetMarker)
                transport.Get(address, p, OnTransferDone);
            else
                transport.Post(address, p, OnTransferDone);
            return;
        }
        string target = p.GetParam<string>(GameProtocolTable.AddressKey);
        if (string.IsNullOrEmpty(target))
            target = AppManager.Config.setting0;
        transport.Post(target, p, OnTransferDone);
    }

    // At most one finished transfer per frame; public for the benchmarks that feed it.
    public void ProcessResults()
    {
        DownLoadData record;
        lock (results)
        {
            if (results.Count == 0)
                return;
            record = results[0];
            results.RemoveAt(0);
        }
        LogUtil.Log(ResultLine, record.param);
        bool failed = record.www != null
            ? !string.IsNullOrEmpty(record.error) || !string.IsNullOrEmpty(record.www.error)
            : record.statusCode != 200;
        string text = null;
        if (!failed)
        {
            try
            {
                text = record.Text;
            }
            catch (Exception e)
            {
                // A body that does not inflate is a failed transfer like any other.
                LogUtil.LogWarning(FailedLine, e.Message, FailedMiddle, record.param);
                failed = true;
            }
        }
        if (failed)
        {
            LogUtil.LogWarning(FailedLine, record.error, FailedMiddle, record.www != null ? record.www.error : null,
                FailedMiddle, record.statusCode, FailedMiddle, record.param);
            HandleTransferFailure(record.param);
            record.Dispose();
            return;
        }
        HandleReply(record, text);
    }

    public void HandleTransferFailure(ParamObject p)
    {
        string module = p.GetParam<string>(GameProtocolTable.ModuleKey);
        int n = p.GetInt(GameProtocolTable.RetryCountKey);
        int policy;
        if (module == null || !moduleCases.TryGetValue(module, out policy))
        {
            Enqueue(p);
            return;
        }
        switch (policy)
        {
            case 0:
                if (n >= 6)
                {
                    appManager.DispatchEvent(DvEventType.SendFailed, p);
                    return;
                }
                // The carrier network alternates between the engine and the worker road.
                if (HttpTransport.connectionState == 3)
                    HttpTransport.connectionState = 4;
                else if (HttpTransport.connectionState == 4)
                    HttpTransport.connectionState = 3;
                Enqueue(p);
                break;
            case 2:
                retryBase = 3;
                if (n >= 2 * retryBase)
                    appManager.DispatchEvent(DvEventType.SendFailed, p);
                else
                    Enqueue(p);
                break;
            default:
                Enqueue(p);
                break;
        }
    }

    void HandleReply(DownLoadData record, string text)
    {
        if (appManager.DeliverOnCallingThread)
            ProcessReply(record, text);
        else
            new Thread(() => ProcessReply(record, text)) { IsBackground = true, Name = "HttpReply" }.Start();
    }

    public void ProcessReply(DownLoadData record, string text)
    {
        try
        {
            replyState = 1;
            ParamObject q = record.param;
            var table = JsonUtil.Decode(text) as Hashtable;
            if (table == null)
            {
                // Not a JSON table: the transfer failed and goes the way of any failure.
                appManager.RunOnMainThread(WarnOnMainThread, NotJsonLine + q);
                appManager.RunOnMainThread(FailOnMainThread, q);
                return;
            }
            q.Result = table;
            if (CheckServerStatus(q))
            {
                appManager.Requests.QueueCall(LogOnMainThread, ServerStatusLine);
                return;
            }
            string module = q.GetParam<string>(GameProtocolTable.ModuleKey);
            IResponseHandler handler = appManager.Handlers.GetHandler(module);
            if (handler == null)
            {
                appManager.Requests.QueueCall(LogOnMainThread, NoHandlerLine + module);
                return;
            }
            long id = q.GetLong(GameProtocolTable.RequestIdKey);
            BaseDto pending = appManager.Requests.Take(id);
            if (pending == null)
            {
                appManager.RunOnMainThread(WarnOnMainThread, NotPendingLine + id);
                return;
            }
            pending.Param = q;
            handler.HandleResponse(pending);
        }
        catch (Exception e)
        {
            appManager.RunOnMainThread(WarnOnMainThread, ReplyFailedLine + e.Message);
        }
        finally
        {
            appManager.RunOnMainThreadDto(unused => record.Dispose(), null);
        }
    }

    void FailOnMainThread(object argument) { HandleTransferFailure((ParamObject)argument); }

    // Whether the reply was consumed by a server-status text.
    public bool CheckServerStatus(ParamObject q)
    {
        string status = q.GetResult(GameProtocolTable.StatusKey, GameProtocolTable.NoStatusText);
        if (status == GameProtocolTable.NoStatusText)
            return false;
        if (status == null)
        {
            appManager.DispatchEvent(DvEventType.ServerRefused, q);
            return false;
        }
        // The ordinary outcomes belong to the handler alone: raising the refusal for
        // them would report every normal reply as refused by the server.
        if (status == GameProtocolTable.SuccessStatus || status == GameProtocolTable.ErrorStatus ||
            status == GameProtocolTable.SendFailedStatus)
            return false;
        int kind;
        if (!statusCases.TryGetValue(status, out kind))
        {
            appManager.DispatchEvent(DvEventType.ServerRefused, q);
            return false;
        }
        switch (kind)
        {
            case 0: appManager.DispatchEvent(DvEventType.ServerNotice, q); return true;
            case 1: appManager.DispatchEvent(DvEventType.ServerRefused, q); return true;
            case 2:
                // Sent again; the handler sees only the answer to the repeat.
                Enqueue(q);
                return true;
            case 3:
                appManager.RunOnMainThread(ResetOnMainThread, q);
                return true;
            default: appManager.DispatchEvent(DvEventType.NetworkError, q); return true;
        }
    }

    // The transport's tables belong to the main thread: the reset and its event go there.
    void ResetOnMainThread(object argument)
    {
        ResetSession();
        appManager.DispatchEvent(DvEventType.SessionReset, argument);
    }

    public void OnTransferDone(DownLoadData record)
    {
        LogUtil.Log(ResultLine, record.param);
        lock (results)
            results.Add(record);
    }

    public void RefreshReachability()
    {
        switch (Application.internetReachability)
        {
            case NetworkReachability.NotReachable:
                HttpTransport.connectionState = 1;
                Debug.Log(NotReachableLine);
                break;
            case NetworkReachability.ReachableViaCarrierDataNetwork:
                // The worker road is the carrier network too: a flip to it stays.
                if (HttpTransport.connectionState != 4)
                    HttpTransport.connectionState = 3;
                Debug.Log(CarrierLine);
                break;
            case NetworkReachability.ReachableViaLocalAreaNetwork:
                HttpTransport.connectionState = 2;
                Debug.Log(LocalLine);
                break;
        }
    }

    public static bool IsReachable() { return HttpTransport.connectionState != 0 && HttpTransport.connectionState != 1; }

    public bool CheckReachable()
    {
        RefreshReachability();
        return IsReachable();
    }

    public static int GetConnectionState() { return HttpTransport.connectionState; }
    public static void SetConnectionState(int state) { HttpTransport.connectionState = state; }
    public static bool IsUnreachable() { return HttpTransport.connectionState == 1; }
    public static void SetReachable(bool unreachable) { HttpTransport.connectionState = unreachable ? 1 : 0; }

    public void SetCommonParam(string key, string value) { transport.SetCommonParam(key, value); }
    public string GetCommonParam(string key) { return transport.GetCommonParam(key); }

    public void DownloadToFile(string address, string path, Action<LoadTask> callback, LoadTask task)
    {
        transport.DownloadToFile(address, path, callback, task);
    }

    public void UploadFile(string address, string field, string path, string contentType, BaseDto record)
    {
        transport.UploadFile(address, field, path, contentType, record);
    }

    public void ResetSession() { transport.Reset(); }
    public void Stop() { transport.Reset(); }

    public bool IsCreatorThread() { return Thread.CurrentThread == creatorThread; }
    public bool HasReplied() { return replyState == 1; }
    public bool IsReplyState2() { return replyState == 2; }

    public static void LogOnMainThread(object message) { LogUtil.Log(message == null ? "" : message.ToString()); }
    public static void WarnOnMainThread(object message) { LogUtil.LogWarning(message == null ? "" : message.ToString()); }

    public void DumpThreadStates()
    {
        foreach (Thread thread in threads)
            LogUtil.Log(ThreadLine, thread.ThreadState);
    }
}
