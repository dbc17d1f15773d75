// The achievement module: the own or another user's list, an accepted report, and
// a claimed reward, all kept by the progress tracker.
using G = GameProtocolTable;

public class AchievementResponseHandler : ResponseHandlerBase
{
    const string EntryLine = "achievement reply";
    const string ResultLine = "achievement result ";

    // The progress service claims a reward with its own action text, which the
    // reward case answers too, or the claimed reward would never be booked.
    static readonly ActionTable successCases = new ActionTable(G.C1, 0, G.C2, 1, G.C4, 2, G.A3, 2);

    public override void OnSuccess(BaseDto record)
    {
        LogUtil.Log(EntryLine);
        LogUtil.Log(ResultLine, record.Param.ResultToJson());
        int action;
        if (!successCases.TryGet(record.ActionName, out action))
            return;
        // The progress request carries the user whose list was asked for.
        var typed = record as FeatureRequest01;
        ProgressTracker tracker = ProgressTracker.Instance;
        if (action == 0)
        {
            if (typed == null)
                return;
            if (typed.par4 == UserDataManager.Instance.SelfUserId)
                tracker.LoadOwnAchievements(typed);
            else
                tracker.LoadUserAchievements(typed);
        }
        else if (action == 1)
            tracker.ApplyAchievementReport(typed);
        else
            tracker.ApplyAchievementReward(typed);
    }
}
