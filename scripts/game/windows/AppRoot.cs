// The game's root component on "Global": it receives the native plug-in's replies
// ("NativeCallBack") and offers the application's load-completed, restart, quit and
// session-reset steps.
using NorvaEngine;

public class AppRoot : MonoBehaviour
{
    const string LoadedLine = "app root: load completed";
    const string RestartLine = "app root: restart";
    const string ResetLine = "app root: session reset";

    public static AppRoot Instance;
    public Font defaultFont;
    public int RestartCount;
    public int LoadCompletedCount;

    protected virtual void Awake() { Instance = this; }

    // A reply that is not JSON is dropped.
    public void NativeCallBack(string json)
    {
        ParamObject reply = ParamObject.FromJson(json);
        if (reply.RawText != null || reply.Result == null)
            return;
        HandlerRegistry.Instance.Dispatch(reply);
    }

    public virtual void OnLoadCompleted()
    {
        LoadCompletedCount++;
        LogUtil.Log(LoadedLine);
    }

    public virtual void Restart()
    {
        RestartCount++;
        LogUtil.Log(RestartLine);
    }

    public virtual void Quit()
    {
        UIHelper.KillProcess();
        Resources.UnloadUnusedAssets();
    }

    public virtual void ResetSession() { LogUtil.Log(ResetLine); }
}
