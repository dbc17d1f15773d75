// The main screen in its least form: its mode and how often it was refreshed,
// logged. It exists once opened.
public class MainHudWindow
{
    const string ModeLine = "main screen mode ";
    const string RefreshLine = "main screen refreshed";

    public static MainHudWindow Instance;

    public static int Mode;
    public int Refreshes;

    public static void SetMode(int mode)
    {
        Mode = mode;
        LogUtil.Log(ModeLine, mode);
    }

    public void Refresh(bool full)
    {
        Refreshes++;
        LogUtil.Log(RefreshLine);
    }
}
