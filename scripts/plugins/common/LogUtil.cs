// The one switchable logging front of the game's scripts. The level is tested
// before anything is joined or turned into text, so a suppressed line costs the
// caller only the building of its argument list. Joined lines have the values of
// secret request keys masked before they reach the engine's log.
using NorvaEngine;

public static class LogUtil
{
    // The level the game runs at, in debug and release builds alike.
    const LogLevel ConfiguredLevel = LogLevel.Off;

    const string InitLabel = "LogUtil level: ";
    const string FramePrefix = "==== ";
    const string FrameSuffixA = " ====";
    const string FrameSuffixB = " <<<<";

    static LogLevel logLevel;
    static bool isVerbose;

    // The engine's debug-build flag, read once when the class is first used; nothing changes it afterwards.
    public static bool isDebugBuild;

    static LogUtil()
    {
        logLevel = LogLevel.Off;
        isVerbose = false;
        isDebugBuild = Debug.isDebugBuild;
    }

    public static void Init()
    {
        logLevel = ConfiguredLevel;
        Log(InitLabel, logLevel);
        isVerbose = logLevel == LogLevel.Full;
    }

    public static bool IsVerbose() { return isVerbose; }

    // Whether debug-only output is wanted: the log is on, or the engine is a debug build.
    public static bool IsDebug() { return logLevel != LogLevel.Off || isDebugBuild; }

    public static void Log(params object[] parts)
    {
        if (logLevel == LogLevel.Full)
            Debug.Log(SecretMask.Apply(CommonUtil.Concat(parts)));
    }

    public static void LogWarning(params object[] parts)
    {
        if (logLevel != LogLevel.Off)
            Debug.LogWarning(SecretMask.Apply(CommonUtil.Concat(parts)));
    }

    public static void LogException(System.Exception exception)
    {
        if (logLevel != LogLevel.Off)
            Debug.LogException(exception);
    }

    // Error reports of the game's failure paths: never written, at any level.
    public static void LogError(params object[] parts)
    {
    }

    // Pauses the engine, only on the editor platforms (0 and 7): never on the device.
    public static void Break()
    {
        if (logLevel == LogLevel.Off)
            return;
        int platform = (int)Application.platform;
        if (platform == 7 || platform == 0)
            Debug.Break();
    }

    public static void LogFramedA(string text) { Log(FramePrefix + text + FrameSuffixA); }
    public static void LogFramedB(string text) { Log(FramePrefix + text + FrameSuffixB); }

    public static void DrawLine(Vector3 start, Vector3 end)
    {
        if (logLevel != LogLevel.Off)
            Debug.DrawLine(start, end);
    }

    public static void DrawLine(Vector3 start, Vector3 end, Color color)
    {
        if (logLevel != LogLevel.Off)
            Debug.DrawLine(start, end, color);
    }

    public static void DrawLine(Vector3 start, Vector3 end, Color color, float duration)
    {
        if (logLevel != LogLevel.Off)
            Debug.DrawLine(start, end, color, duration);
    }

    public static void DrawLine(Vector3 start, Vector3 end, Color color, float duration, bool depthTest)
    {
        if (logLevel != LogLevel.Off)
            Debug.DrawLine(start, end, color, duration, depthTest);
    }

    public static void DrawDirection(Vector3 start, Vector3 direction)
    {
        if (logLevel != LogLevel.Off)
            Debug.DrawRay(start, direction);
    }

    public static void DrawDirection(Vector3 start, Vector3 direction, Color color)
    {
        if (logLevel != LogLevel.Off)
            Debug.DrawRay(start, direction, color);
    }

    public static void DrawDirection(Vector3 start, Vector3 direction, Color color, float duration)
    {
        if (logLevel != LogLevel.Off)
            Debug.DrawRay(start, direction, color, duration);
    }

    public static void DrawDirection(Vector3 start, Vector3 direction, Color color, float duration, bool depthTest)
    {
        if (logLevel != LogLevel.Off)
            Debug.DrawRay(start, direction, color, duration, depthTest);
    }
}
