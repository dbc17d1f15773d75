// The busy indicator in its least form: whether it shows, logged when it changes.
public static class WaitingWindow
{
    const string VisibleLine = "busy indicator ";

    public static bool Visible;

    public static void SetVisible(bool visible)
    {
        Visible = visible;
        LogUtil.Log(VisibleLine, visible ? "shown" : "hidden");
    }
}
