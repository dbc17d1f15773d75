// The pet-pairing module: forming, changing and ending pairs, with the tasks and
// achievements pairing advances. An error reply still carries the pairing state,
// which is applied as on success after its notice.
using G = GameProtocolTable;

public class PetPairResponseHandler : ResponseHandlerBase
{
    const int YoungPartnerLimit = 4320;
    const int YoungPartnerEvent = 22;
    const int PairedEvent = 14;

    static readonly ActionTable successCases = new ActionTable(G.C1, 0, G.C3, 1, G.C6, 1, G.C9, 1, G.C7, 1, G.C20, 1, G.C5, 1,
        G.C8, 1, G.C2, 1, G.C19, 1, G.C14, 1, G.C15, 1, G.C16, 1, G.C17, 1, G.C18, 1, G.C21, 1, G.C4, 2);
    static readonly ActionTable errorCases = new ActionTable(G.C1, 0, G.C3, 1, G.C6, 1, G.C9, 1, G.C7, 1, G.C20, 1, G.C5, 1,
        G.C8, 1, G.C2, 1, G.C19, 1, G.C14, 1, G.C15, 1, G.C16, 1, G.C17, 1, G.C18, 1, G.C21, 1, G.C4, 1);
    static readonly ActionTable progressCases = new ActionTable(G.C2, 0, G.C19, 1, G.C5, 2, G.C3, 3, G.C6, 4);

    public override void OnSuccess(BaseDto record)
    {
        int action;
        if (!successCases.TryGet(record.ActionName, out action))
            return;
        if (action == 0)
            PetPairManager.Instance.LoadPairs(record, true);
        else if (action == 1)
            ApplyPairReply(record);
        else
            PetPairManager.Instance.ApplyPairRecord(record as PetPairDto);
    }

    public void ApplyPairReply(BaseDto record)
    {
        PetPairManager.Instance.ApplyPairEntry(record.Param);
        UserDataManager users = UserDataManager.Instance;
        users.UpdateSelfFromResponse(record.Param);
        BagManager.Instance.ParseOwnItems(record.Param);
        PetDataManager pets = PetDataManager.Instance;
        pets.ParsePetFromReply(record.Param);
        PetData pet = pets.GetPet(record.Param.GetResult(G.PetIdKey, 0));
        var pairing = record as PetPairDto;
        TaskManager tasks = TaskManager.Instance;
        if (pet != null && pairing != null && pairing.partner != null && pet.counter <= YoungPartnerLimit)
            tasks.ReportProgress(YoungPartnerEvent, 1, 1, "", 0);
        int step;
        if (progressCases.TryGet(record.ActionName, out step))
        {
            if (step == 1)
            {
                tasks.ReportProgress(23, 1, 1, "", 0);
                ProgressTracker.Instance.AddProgress(23, 1, true);
            }
            else if (step == 3)
                tasks.ReportProgress(20, 1, 1, "", 0);
            else if (step == 4)
                tasks.ReportProgress(21, 1, 1, "", 0);
        }
        tasks.ReportProgress(PairedEvent, 1, 1, "", 0);
    }

    public override void OnError(BaseDto record)
    {
        string text = ErrorText(record.StatusDetail);
        if (text != null)
            App.RunOnMainThread(delegate { PopupMsgManager.Instance.ShowMessage(text); }, null);
        base.OnError(record);
        int action;
        if (!errorCases.TryGet(record.ActionName, out action))
            return;
        if (action == 0)
            PetPairManager.Instance.LoadPairs(record, true);
        else
            ApplyPairReply(record);
    }

    // The pairing notice of a result code; 3 and codes past the table show none.
    static string ErrorText(int code)
    {
        switch (code)
        {
            case 0:
                return LocalLang.Street.Text0413;
            case 1:
                return LocalLang.Street.Text0414;
            case 2:
                return LocalLang.Street.Text0415;
            case 4:
                return LocalLang.Street.Text0417;
            case 5:
                return LocalLang.Street.Text0418;
            case 6:
                return LocalLang.Street.Text0419;
            case 7:
                return LocalLang.Street.Text0420;
            case 8:
                return LocalLang.MainUI.Text0422;
            case 9:
                return LocalLang.MainUI.Text0421;
            case 10:
                return LocalLang.PetBirth.Text0691;
            case 11:
                return LocalLang.PetBirth.Text0692;
        }
        return null;
    }
}
