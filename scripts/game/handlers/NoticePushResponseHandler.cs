// The pushed notices: the own user, a pet and an item change, and the pet's counts
// reported to the tasks. The world module forwards its notice actions here.
using System.Collections;
using G = GameProtocolTable;

public class NoticePushResponseHandler : ResponseHandlerBase
{
    const int FirstCountEvent = 84;
    const int SecondCountEvent = 85;
    const int ThirdCountEvent = 86;

    public static readonly ActionTable NoticeActions = new ActionTable(G.C13, 0, G.C12, 0, G.C11, 0, G.C10, 0);

    public override void OnSuccess(BaseDto record)
    {
        int action;
        if (!NoticeActions.TryGet(record.ActionName, out action))
            return;
        ParamObject p = record.Param;
        UserDataManager users = UserDataManager.Instance;
        users.UpdateSelfFromResponse(p);
        PetDataManager.Instance.ParsePetFromReply(p);
        BagManager.Instance.ApplyItemEntry(p.GetResult<Hashtable>(G.ItemEntryKey), users.SelfUserIdText);
        ReportPetProgress(record);
    }

    static void ReportPetProgress(BaseDto record)
    {
        var entry = record.Param.GetResult<Hashtable>(G.PetEntryKey);
        if (entry == null)
            return;
        PetData pet = PetDataManager.Instance.GetPet(CommonUtil.GetValue(entry, G.PetIdKey, 0));
        if (pet == null || pet.ownerId != UserDataManager.Instance.SelfUserId)
            return;
        TaskManager tasks = TaskManager.Instance;
        tasks.ReportProgress(FirstCountEvent, pet.CountByCode(G.C1), 1, "", 0);
        tasks.ReportProgress(SecondCountEvent, pet.CountByCode(G.C2), 1, "", 0);
        tasks.ReportProgress(ThirdCountEvent, pet.CountByCode(G.C4), 1, "", 0);
    }

    public override void OnError(BaseDto record)
    {
        if (record.StatusDetail.ToString() == G.NoticeErrorCode)
            App.RunOnMainThread(ShowBusyToast, null);
    }

    static void ShowBusyToast(object unused) { ToastTip.Show(LocalLang.A.Text0057); }
}
