// The user requests: the visit of another user's home waits two seconds after the
// last visit that went out.
using System;

public partial class UserService : BaseService
{
    const double VisitGapSeconds = 2.0;
    const long TicksPerSecond = 10000000L;

    DateTime lastVisit = CommonUtil.LocalClock();

    public void RequestVisit(BaseDto record)
    {
        var visit = RequireType<FeatureRequest38>(record);
        if (visit.UserId == UserDataManager.Instance.SelfUserId)
            return;
        DateTime now = CommonUtil.LocalClock();
        if ((now - lastVisit).Ticks / (double)TicksPerSecond < VisitGapSeconds)
            return;
        lastVisit = now;
        LogUtil.Log("waiting window shown");
        SendFeature(visit, GameProtocolTable.M30, GameProtocolTable.A3);
    }
}
