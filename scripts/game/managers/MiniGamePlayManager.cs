// The mini-game play manager in its least form: each reply of the mini-game
// module goes to the engine warning log with its parameters and result, and is
// kept as the play state's last reply of its kind.
using System.Collections.Generic;

public class MiniGamePlayManager
{
    const string ReplyLine = "mini-game reply ";
    const string ResultLabel = " result ";
    const int ScoredEvent = 71;

    readonly Dictionary<string, ParamObject> lastReplies = new Dictionary<string, ParamObject>();

    public static MiniGamePlayManager Instance { get { return ManagerSingleton<MiniGamePlayManager>.Instance; } }

    public void ApplyC15(ParamObject p) { Apply(GameProtocolTable.C15, p); }
    public void ApplyC16(ParamObject p) { Apply(GameProtocolTable.C16, p); }
    public void ApplyC25(ParamObject p) { Apply(GameProtocolTable.C25, p); }
    public void ApplyC26(ParamObject p) { Apply(GameProtocolTable.C26, p); }
    public void ApplyC36(ParamObject p) { Apply(GameProtocolTable.C36, p); }
    public void ApplyC37(ParamObject p) { Apply(GameProtocolTable.C37, p); }
    public void ApplyC38(ParamObject p) { Apply(GameProtocolTable.C38, p); }
    public void ApplyC39(ParamObject p)
    {
        Apply(GameProtocolTable.C39, p);
        ProgressTracker.Instance.AddProgress(ScoredEvent, 1, true);
    }
    public void ApplyC40(ParamObject p) { Apply(GameProtocolTable.C40, p); }
    public void ApplyC41(ParamObject p) { Apply(GameProtocolTable.C41, p); }
    public void ApplyC42(ParamObject p) { Apply(GameProtocolTable.C42, p); }
    public void ApplyC43(ParamObject p) { Apply(GameProtocolTable.C43, p); }
    public void ApplyC44(ParamObject p) { Apply(GameProtocolTable.C44, p); }
    public void ApplyC45(ParamObject p) { Apply(GameProtocolTable.C45, p); }

    public ParamObject LastReply(string code)
    {
        lock (lastReplies)
        {
            ParamObject p;
            return lastReplies.TryGetValue(code, out p) ? p : null;
        }
    }

    public void Clear()
    {
        lock (lastReplies)
            lastReplies.Clear();
    }

    void Apply(string code, ParamObject p)
    {
        LogUtil.LogWarning(ReplyLine, code, " ", p.ParamsToJson(), ResultLabel, p.ResultToJson());
        lock (lastReplies)
            lastReplies[code] = p;
    }
}
