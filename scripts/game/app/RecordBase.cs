// The base of the game's data records, and the holder of the process-wide state
// the application core shares: the server time and its bookkeeping, texts and
// flags of the login reply, the session texts and game mode, and the window of
// the current time-limited event.
using System;

public class RecordBase
{
    public int baseValue;

    public static string ServerTimeText;
    public static DateTime PreviousServerTime;
    public static DateTime ServerTime;
    public static DateTime FirstServerTime;
    public static DateTime FirstServerTimeCopy;
    public static DateTime LocalTimeAtSync;
    public static DateTime StartupTime;
    public static bool TimeSynced;
    public static string LoginText;
    public static string ContentPathPart;
    public static string SessionText1;
    public static string SessionText2;
    public static bool LoginFlag1;
    public static bool LoginFlag2;
    public static bool LoginFlag3;
    public static bool LoginFlag4;
    public static int GameMode;
    public static bool LoginFlag5;
    // The shared switch the user records read beside their own setting.
    public static bool SharedSwitch;
    public static string EventStartText;
    public static string EventEndText;

    const string DefaultContentPathPart = "res/";

    // Each date-time field reads the local clock on its own.
    static RecordBase()
    {
        ServerTimeText = CommonUtil.LocalClock().ToString();
        PreviousServerTime = CommonUtil.LocalClock();
        ServerTime = CommonUtil.LocalClock();
        FirstServerTime = CommonUtil.LocalClock();
        FirstServerTimeCopy = CommonUtil.LocalClock();
        LocalTimeAtSync = CommonUtil.LocalClock();
        StartupTime = CommonUtil.LocalClock();
        TimeSynced = false;
        LoginText = "";
        ContentPathPart = DefaultContentPathPart;
        SessionText1 = TextConstants.TextConstant3;
        SessionText2 = TextConstants.TextConstant3;
        LoginFlag1 = false;
        LoginFlag2 = false;
        LoginFlag3 = false;
        LoginFlag4 = false;
        GameMode = 0;
        EventStartText = "";
        EventEndText = "";
    }

    public virtual void Refresh() { }

    // Both bounds inclusive; the end is tested only when the start holds.
    public static bool IsInEventWindow()
    {
        return ServerTime >= CommonUtil.ParseDateTime(EventStartText) && ServerTime <= CommonUtil.ParseDateTime(EventEndText);
    }

    public static bool IsMode1() { return GameMode == 1; }
    public static bool IsMode2() { return GameMode == 2; }
    public static bool IsMode3() { return GameMode == 3; }
}
