// The mini-game module: each of its fourteen replies goes to the play manager's
// operation of its code.
using G = GameProtocolTable;

public class MiniGameResponseHandler : ResponseHandlerBase
{
    const string EntryLine = "mini-game reply";

    static readonly ActionTable successCases = new ActionTable(G.C15, 0, G.C16, 1, G.C25, 2, G.C26, 3, G.C36, 4, G.C37, 5, G.C38, 6, G.C39, 7, G.C40, 8, G.C41, 9, G.C42, 10, G.C43, 11, G.C44, 12, G.C45, 13);

    public override void OnSuccess(BaseDto record)
    {
        LogUtil.Log(EntryLine);
        int action;
        if (!successCases.TryGet(record.ActionName, out action))
            return;
        MiniGamePlayManager play = MiniGamePlayManager.Instance;
        switch (action)
        {
            case 0:
                play.ApplyC15(record.Param);
                break;
            case 1:
                play.ApplyC16(record.Param);
                break;
            case 2:
                play.ApplyC25(record.Param);
                break;
            case 3:
                play.ApplyC26(record.Param);
                break;
            case 4:
                play.ApplyC36(record.Param);
                break;
            case 5:
                play.ApplyC37(record.Param);
                break;
            case 6:
                play.ApplyC38(record.Param);
                break;
            case 7:
                play.ApplyC39(record.Param);
                break;
            case 8:
                play.ApplyC40(record.Param);
                break;
            case 9:
                play.ApplyC41(record.Param);
                break;
            case 10:
                play.ApplyC42(record.Param);
                break;
            case 11:
                play.ApplyC43(record.Param);
                break;
            case 12:
                play.ApplyC44(record.Param);
                break;
            case 13:
                play.ApplyC45(record.Param);
                break;
        }
    }

    public override void OnError(BaseDto record) { }
}
