// Short floating texts, in their least form: kept and logged.
using System.Collections.Generic;

public static class ToastTip
{
    const string ShowLine = "toast: ";

    public static readonly List<string> Shown = new List<string>();

    public static void Show(string text)
    {
        Shown.Add(text);
        LogUtil.Log(ShowLine, text);
    }
}
