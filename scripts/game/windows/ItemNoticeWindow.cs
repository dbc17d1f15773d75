// The item notice window in its least form: the notices queued, each logged.
using System.Collections.Generic;

public static class ItemNoticeWindow
{
    const string ShowLine = "item notice ";

    public static readonly List<string> Shown = new List<string>();

    public static void Show(int kind, StdItem item, string text, int count)
    {
        string id = item == null ? "" : item.id;
        lock (Shown)
            Shown.Add(id + " " + count);
        LogUtil.Log(ShowLine, kind, " ", id, " ", count, " ", text);
    }
}
