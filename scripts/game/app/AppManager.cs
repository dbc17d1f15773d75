// The hub of the game's scripts: it owns the transports, the pending requests,
// the event table, the response handlers, the services and the component that
// runs the game's coroutines. Every request goes out through it, every reply and
// send failure is completed against its pending table, and every callback that
// must reach the scene is handed to the main thread through it.
using System;
using System.Collections;
using System.Threading;
using NorvaEngine;

public class AppManager
{
    const string HostName = "AppManager";
    const string DefaultImageBaseUrl = "http://127.0.0.1/images/";
    const string DefaultFixedText = "norva";
    const string SignInLine = "signing in";
    const string NoHandlerWarning = "no handler for a failed request of module ";

    public HttpChannel Http;
    public MultiplayerClient Client;
    public RequestTable Requests;
    public ServiceRegistry Services;
    public DataFileManager LoadTasks;
    public ResponseHandlerRegistry Handlers;
    public DtoFactory Dtos;
    public AppConfig StartConfig;
    public AppHost Host;
    public string ImageBaseUrl;
    public string FixedText;
    public string ContentUrl;
    Thread mainThread;
    bool sessionActive;
    public bool Waiting;
    public bool SendingSuspended;
    public float Mark;
    public bool DeliverOnCallingThread;
    public int Limit;
    public int Counter;

    public void Init(bool deliverOnCallingThread)
    {
        Waiting = true;
        Mark = -9999f;
        ImageBaseUrl = DefaultImageBaseUrl;
        FixedText = DefaultFixedText;
        ContentUrl = "";
        Counter = 0;
        Limit = 1000;
        DeliverOnCallingThread = deliverOnCallingThread;
        GameUtil.appManager = this;
        DeviceService.appManager = this;
        var hostObject = new GameObject(HostName);
        Host = hostObject.AddComponent<AppHost>();
        HandlerRegistry.Instance.Owner = this;
        Http = new HttpChannel(this);
        Client = new MultiplayerClient(this);
        Requests = new RequestTable(this);
        Services = new ServiceRegistry(this);
        LoadTasks = new DataFileManager(this);
        Handlers = new ResponseHandlerRegistry(this);
        Dtos = new DtoFactory(this);
        Handlers.Register(GameProtocolTable.SignInModule, typeof(SignInResponseHandler));
        Handlers.Register(GameProtocolTable.PaymentModule, typeof(PaymentResponseHandler));
        Handlers.Register(GameProtocolTable.SocketEventModule, typeof(SocketEventResponseHandler));
        AddEventListener(DvEventType.SendFailed, FailRequest);
        mainThread = Thread.CurrentThread;
    }

    public void StartDevice(AppConfig config)
    {
        StartConfig = config;
        DeviceService.Init();
    }

    // Files the record under its id and sends it over HTTP; a record that builds no
    // parameters cannot be posted (a null-reference failure before anything is filed).
    public void PostRequest(BaseDto record)
    {
        Prepare(record);
        SendOverHttp(record.Param);
    }

    public bool PostSocketRequest(BaseDto record)
    {
        if (SendingSuspended)
            return true;
        Prepare(record);
        return Client.SendRecord(record);
    }

    void Prepare(BaseDto record)
    {
        record.Owner = this;
        ParamObject p = record.BuildParams();
        p.Put(GameProtocolTable.RequestIdKey, record.GetId());
        record.Param = p;
        Requests.Add(record);
    }

    void SendOverHttp(ParamObject p)
    {
        if (SendingSuspended)
            return;
        if (!IsOnline())
            Http.RefreshReachability();
        if (IsOnline())
        {
            Waiting = true;
            Http.Send(p);
        }
        else
        {
            FailRequest(p);
        }
    }

    public void SignIn(BaseDto argument)
    {
        Http.RefreshReachability();
        Waiting = true;
        Mark = -999f;
        LogUtil.Log(SignInLine);
        Services.Get<SignInService>().SignIn(argument);
    }

    // The listener of event 11: a request that could not be sent completes as
    // send-failed through its module's handler, once.
    public void FailRequest(object argument)
    {
        Waiting = false;
        var p = (ParamObject)argument;
        p.SetResult(GameProtocolTable.StatusKey, GameProtocolTable.SendFailedStatus);
        string module = p.GetParam<string>(GameProtocolTable.ModuleKey);
        IResponseHandler handler = Handlers.GetHandler(module);
        if (handler == null)
        {
            LogUtil.LogWarning(NoHandlerWarning, module);
            return;
        }
        BaseDto record = Requests.Take(p.GetLong(GameProtocolTable.RequestIdKey));
        if (record == null)
            return;
        record.Param.SetResult(GameProtocolTable.StatusKey, GameProtocolTable.SendFailedStatus);
        handler.HandleResponse(record);
    }

    public void Update()
    {
        Http.Update();
        Client.DrainEvents();
        GameUtil.UpdateDownloads();
        Requests.MainThreadQueue.Drain();
    }

    public void Shutdown()
    {
        sessionActive = false;
        Counter = 0;
        Limit = 1000;
        Http.Stop();
        Client.Disconnect();
        if (Host != null)
            NorvaEngine.Object.Destroy(Host.gameObject);
    }

    public bool IsMainThread() { return Thread.CurrentThread == mainThread; }
    public bool IsOnline() { return HttpChannel.IsReachable(); }
    public bool SessionActive { get { return sessionActive; } set { sessionActive = value; } }
    public bool IsTrialMode { get { return false; } }

    public void AddEventListener(DvEventType id, CallFunc listener) { Requests.AddListener(id, listener); }
    public void RemoveEventListener(DvEventType id) { Requests.RemoveListener(id); }

    public virtual CallFunc GetEventListener(DvEventType id) { return Requests.GetListener(id); }
    public virtual CallFunc DispatchEvent(DvEventType id, object argument) { return Requests.Dispatch(id, argument); }

    public virtual void RunOnMainThread(CallFunc callback, object argument)
    {
        if (IsMainThread())
            callback(argument);
        else
            Requests.QueueCall(callback, argument);
    }

    public virtual void RunOnMainThreadInt(IntCallback callback, int value)
    {
        if (IsMainThread())
            callback(value);
        else
            Requests.QueueIntCall(callback, value);
    }

    public virtual void RunOnMainThreadDto(DtoCallback callback, BaseDto record)
    {
        if (IsMainThread())
            callback(record);
        else
            Requests.QueueDtoCall(callback, record);
    }

    public Coroutine StartCoroutine(IEnumerator routine) { return Host.StartCoroutine(routine); }

    public static AppConfig Config { get { return ConfigHolder.Instance.Config; } }

    public T CreateDto<T>() where T : new() { return Dtos.Create<T>(); }
    public T GetService<T>() where T : class, new() { return Services.Get<T>(); }
}
