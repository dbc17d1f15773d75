// The user requests: the visit of another user's home waits two seconds after the
// last visit that went out.
using System;

public partial class UserService : BaseService
{
    const double VisitGapSeconds = 2.0;
    const long TicksPerSecond = 10000000L;
    const int PhotoUploadEvent = 35;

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

    // A user's record, asked for by id; with the cache flag a user already
    // registered is not asked for again.
    public void RequestA6(int userId, bool useCache, DtoCallback callback)
    {
        if (useCache && UserDataManager.Instance.GetUser(userId) != null)
            return;
        var record = Dtos.Create<FeatureRequest38>();
        record.UserId = userId;
        record.Callback = callback;
        SendFeature(record, GameProtocolTable.M30, GameProtocolTable.A6);
    }

    // The own user's photo and the second upload kind: a record of the own user for
    // the local file, which goes to the content server; the photo counts as progress.
    public void UploadA2(string path, DtoCallback callback)
    {
        Upload(GameProtocolTable.A2, path, callback);
        ProgressTracker.Instance.AddProgress(PhotoUploadEvent, 1, true);
    }

    public void UploadA4(string path, DtoCallback callback) { Upload(GameProtocolTable.A4, path, callback); }

    void Upload(string action, string path, DtoCallback callback)
    {
        var record = Dtos.Create<BaseDto>();
        record.ModuleName = GameProtocolTable.M04;
        record.ActionName = action;
        record.UserId = UserDataManager.Instance.SelfUserId;
        record.Callback = callback;
        UIHelper.UploadFile(GameProtocolTable.UploadFieldName, path, record);
    }
}
