// The pop-up message manager in its least form: it keeps and logs what it would
// show, and a caller presses a shown message's buttons. Messages arrive from the
// main thread only.
using System;
using System.Collections.Generic;

public class PopupMsgManager
{
    const string ShowLine = "popup: ";
    const string Separator = " | ";

    static PopupMsgManager instance;

    public readonly List<PopupEntry> Shown = new List<PopupEntry>();

    public static PopupMsgManager Instance
    {
        get
        {
            if (instance == null)
                instance = new PopupMsgManager();
            return instance;
        }
    }

    public PopupEntry Last { get { return Shown.Count == 0 ? null : Shown[Shown.Count - 1]; } }

    public void ShowMessage(string text) { Show(new PopupEntry { Text = text, FirstCaption = LocalLang.A.Text0034 }); }

    public void ShowMessageEx(string title, string text, string caption, Action onPress, int kind, int layer)
    {
        Show(new PopupEntry { Title = title, Text = text, FirstCaption = caption, FirstAction = onPress });
    }

    public void ShowTwoButtons(string text, Action<object> first, object firstArgument, Action<object> second, object secondArgument)
    {
        Show(new PopupEntry {
            Title = "", Text = text, FirstCaption = LocalLang.A.Text0049, SecondCaption = LocalLang.A.Text0050,
            FirstAction = first == null ? (Action)null : () => first(firstArgument),
            SecondAction = second == null ? (Action)null : () => second(secondArgument),
        });
    }

    public void ShowCustom(string title, string text, string firstCaption, Action first, string secondCaption, Action second)
    {
        Show(new PopupEntry {
            Title = title, Text = text, FirstCaption = firstCaption, FirstAction = first, SecondCaption = secondCaption,
            SecondAction = second,
        });
    }

    void Show(PopupEntry entry)
    {
        Shown.Add(entry);
        LogUtil.Log(ShowLine, entry.Title, Separator, entry.Text, Separator, entry.FirstCaption, Separator, entry.SecondCaption);
    }

    // Presses a button of the last message shown: 0 the first, 1 the second.
    public void Press(int button)
    {
        PopupEntry entry = Last;
        if (entry == null)
            return;
        Action action = button == 0 ? entry.FirstAction : entry.SecondAction;
        if (action != null)
            action();
    }

    public void Clear() { Shown.Clear(); }
}
