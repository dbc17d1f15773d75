// Time, level and process helpers of the windows. Ending the process goes through
// a replaceable action, so that tests see the request instead of dying.
using System;
using System.Diagnostics;
using NorvaEngine;

public static class UIHelper
{
    const string LoadLevelLine = "loading level ";
    const string NoUploadLine = "no upload address for ";
    public const string UploadContentType = "application/octet-stream";

    public static readonly float baseFixedDeltaTime;

    // What ending the process does: the current process is killed without saving.
    public static Action KillAction = () => Process.GetCurrentProcess().Kill();

    static UIHelper() { baseFixedDeltaTime = Time.fixedDeltaTime; }

    public static void SetTimeScale(float scale)
    {
        Time.timeScale = scale;
        Time.fixedDeltaTime = scale * baseFixedDeltaTime;
    }

    public static void PauseTime() { SetTimeScale(0f); }
    public static void ResumeTime() { SetTimeScale(1f); }

    public static AsyncOperation LoadLevelAsync(string levelName)
    {
        LogUtil.LogError(LoadLevelLine, levelName);
        return Application.LoadLevelAsync(levelName);
    }

    // Sends a recorded or picked file to the content server's upload address; the
    // record's callbacks fire when the upload ends, also when it could not start.
    public static void UploadFile(string uploadName, string path, BaseDto record)
    {
        AppManager manager = AppContext.GetManager();
        AppConfig config = ConfigHolder.Instance.Config;
        string address = config == null ? null : config.GetExtra(GameProtocolTable.ConfigUploadUrlKey);
        if (manager == null || string.IsNullOrEmpty(address))
        {
            LogUtil.LogWarning(NoUploadLine, uploadName);
            if (record.Owner != null)
            {
                record.FireServiceCallback();
                record.FireCallback();
            }
            return;
        }
        manager.Http.UploadFile(address, uploadName, path, UploadContentType, record);
    }

    public static void KillProcess() { KillAction(); }
    public static void Quit() { KillProcess(); }
}
