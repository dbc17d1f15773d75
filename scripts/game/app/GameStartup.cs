// The start-up component on "Global": it reads the build-time configuration and
// the text table from the data folder's raw files, starts the application
// manager with every feature handler, signs in, logs in, loads the own user and
// the progress, and logs what each step got. The manager is updated every frame.
using System.IO;
using NorvaEngine;

public class GameStartup : MonoBehaviour
{
    public const string ConfigFile = "config.xml";
    public const string TextFile = "texts.xml";
    public const string ProgressFile = "progress.xml";
    public const string IndexFile = "index.xml";
    const string Label = "boot: ";
    // What the server's faults and status texts raise, each logged by name.
    static readonly DvEventType[] LoggedEvents = {
        DvEventType.SignInFailed, DvEventType.ServerNotice, DvEventType.ServerRefused, DvEventType.SessionReset, DvEventType.NetworkError,
        DvEventType.UpdateNotice, DvEventType.ForcedUpdate,
    };

    AppManager manager;

    void Awake()
    {
        Application.RegisterLogCallback(OnEngineLog);
        string raw = Application.streamingAssetsPath;
        try
        {
            ConfigHolder.Instance.LoadFromXml(File.ReadAllText(Path.Combine(raw, ConfigFile)));
            LocalizedText.ParseTable(File.ReadAllText(Path.Combine(raw, TextFile)));
            ProgressTracker.Instance.LoadDefinitions(File.ReadAllText(Path.Combine(raw, ProgressFile)));
        }
        catch (System.Exception e)
        {
            // A missing or malformed file stops the boot with its reason.
            Debug.LogWarning(Label + "raw files not read: " + e.Message);
            return;
        }
        Debug.Log(Label + "configuration " + ConfigHolder.Instance.Config.versionText + ", " + ProgressTracker.Instance.definitions.Count + " progress definitions");
        manager = new AppManager();
        manager.Init(false);
        AppContext.SetManager(manager);
        FeatureHandlers.RegisterAll(manager.Handlers);
        manager.StartDevice(ConfigHolder.Instance.Config);
        manager.AddEventListener(DvEventType.SessionInfo, OnSignedIn);
        foreach (DvEventType shown in LoggedEvents)
        {
            DvEventType id = shown;
            manager.AddEventListener(id, delegate { Debug.Log(Label + "event " + id); });
        }
        var signIn = manager.CreateDto<DeviceSignInDto>();
        signIn.Callback = record => Debug.Log(Label + "sign-in completed " + Status(record));
        manager.SignIn(signIn);
    }

    void Update()
    {
        if (manager != null)
            manager.Update();
    }

    void OnApplicationQuit()
    {
        if (manager != null)
            manager.Shutdown();
        SessionLogFile.Close();
    }

    static string Status(BaseDto record) { return record.IsSuccess() ? "ok" : record.IsError() ? "refused" : "failed"; }

    void OnSignedIn(object argument)
    {
        Debug.Log(Label + "signed in");
        var login = manager.CreateDto<LoginDto>();
        login.ModuleName = GameProtocolTable.M15;
        login.ActionName = GameProtocolTable.C1;
        login.Callback = OnLoggedIn;
        manager.PostRequest(login);
    }

    void OnLoggedIn(BaseDto record)
    {
        Debug.Log(Label + "login " + Status(record) + " as " + UserDataManager.Instance.SelfUserId);
        if (!record.IsSuccess())
            return;
        var user = manager.CreateDto<FeatureRequest38>();
        user.Callback = OnUserLoaded;
        manager.GetService<UserService>().RequestA1(user);
    }

    void OnUserLoaded(BaseDto record)
    {
        UserData self = UserDataManager.Instance.GetSelfUser();
        Debug.Log(Label + "own user " + Status(record) + (self == null ? " missing" : " " + self.id + " level " + self.Level));
        var progress = manager.CreateDto<FeatureRequest01>();
        progress.Callback = OnProgressLoaded;
        manager.GetService<ProgressService>().FetchProgress(progress);
    }

    void OnProgressLoaded(BaseDto record)
    {
        Debug.Log(Label + "progress " + Status(record) + ", " + ProgressTracker.Instance.State.own.Count + " entries");
        manager.AddEventListener(DvEventType.LoadCached, file => Debug.Log(Label + "content file " + ((LoadTask)file).path + " " + ((LoadTask)file).Text));
        manager.AddEventListener(DvEventType.LoadDone, file => Debug.Log(Label + "data files loaded"));
        manager.LoadTasks.LoadIndex(IndexFile, IndexFile, null);
    }

    // Every engine line but a plain one keeps its stack trace in the session log.
    static void OnEngineLog(string message, string stackTrace, LogType type)
    {
        if (DeviceService.contentBasePath == null)
            return;
        object text = type == LogType.Log ? message : message + " | " + stackTrace;
        SessionLogFile.Write(DeviceService.contentBasePath, (int)type, text);
    }
}
