// The scene windows' handlers of players' actions, in their least form: each
// delivered record is kept under the action it answers and logged.
using System.Collections.Generic;

public static class SceneActionWindow
{
    const string ShowLine = "scene action ";
    // The second scene window takes the started actions.
    public const string SecondWindow = "second";

    public static readonly List<string> Shown = new List<string>();
    public static readonly List<string> UsersShown = new List<string>();

    public static DtoCallback HandlerFor(string action) { return delegate(BaseDto record) { Show(action, record); }; }

    static void Show(string action, BaseDto record)
    {
        lock (Shown)
            Shown.Add(action);
        LogUtil.Log(ShowLine, action);
    }

    public static void ShowUser(object userIdText)
    {
        lock (UsersShown)
            UsersShown.Add((string)userIdText);
    }

    // Items in the window's order: by configured order, then id.
    public static int CompareItems(SceneItem a, SceneItem b)
    {
        int byOrder = a.order.CompareTo(b.order);
        return byOrder != 0 ? byOrder : a.id.CompareTo(b.id);
    }

    public static void Clear()
    {
        lock (Shown)
            Shown.Clear();
        lock (UsersShown)
            UsersShown.Clear();
    }
}
