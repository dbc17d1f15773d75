// The social relation module: the lists, a request sent, an acceptance, a removal
// and a user entry; the windows' data is rebuilt after every reply.
using G = GameProtocolTable;

public class RelationResponseHandler : ResponseHandlerBase
{
    const string EntryLine = "relation reply";
    const string ParamsLine = "relation parameters ";
    const string ResultLine = "relation result ";
    const string TargetLine = "relation target ";
    const string RequestedLine = "relation requested";
    const string ErrorLine = "relation refused";
    const int RequestedEvent = 61;

    static readonly ActionTable successCases = new ActionTable(G.C1, 0, G.C9, 1, G.C2, 2, G.C4, 3, G.C5, 4, G.C3, 5, G.C8, 6);

    public override void OnSuccess(BaseDto record)
    {
        ParamObject p = record.Param;
        int target = p.GetResult(G.TargetUserKey, 0);
        LogUtil.Log(EntryLine);
        LogUtil.Log(ParamsLine, p.ParamsToJson());
        LogUtil.Log(ResultLine, p.ResultToJson());
        LogUtil.Log(TargetLine, target);
        int action;
        if (successCases.TryGet(record.ActionName, out action))
            Apply(action, target, p);
        RelationManager.Instance.Refresh();
    }

    void Apply(int action, int target, ParamObject p)
    {
        RelationManager relations = RelationManager.Instance;
        switch (action)
        {
            case 0:
                relations.LoadUserList(p);
                break;
            case 1:
                relations.LoadSecondList(p);
                break;
            case 2:
                relations.AddPendingUser(target);
                LogUtil.Log(RequestedLine);
                TaskManager.Instance.ReportProgress(RequestedEvent, 1, 1, "", 0);
                break;
            case 3:
                App.GetService<RelationService>().ApplyAccepted(target);
                break;
            case 4:
                App.GetService<RelationService>().ApplyRemoved(target);
                break;
            default:
                App.GetService<RelationService>().ApplyUserEntry(target, p);
                break;
        }
    }

    public override void OnError(BaseDto record)
    {
        base.OnError(record);
        LogUtil.Log(ErrorLine);
        LogUtil.Log(TargetLine, record.Param.GetResult(G.TargetUserKey, 0));
    }
}
