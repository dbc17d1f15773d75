// Time, level and process helpers of the windows. Ending the process goes through
// a replaceable action, so that tests see the request instead of dying.
using System;
using System.Diagnostics;
using NorvaEngine;

public static class UIHelper
{
    const string LoadLevelLine = "loading level ";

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

    public static void KillProcess() { KillAction(); }
    public static void Quit() { KillProcess(); }
}
