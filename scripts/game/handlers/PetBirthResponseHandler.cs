// The pet-birth module: the birth windows' state and a birth's result.
using G = GameProtocolTable;

public class PetBirthResponseHandler : ResponseHandlerBase
{
    const string EntryLine = "pet birth reply";

    static readonly ActionTable successCases = new ActionTable(G.C1, 0, G.C2, 1, G.C4, 2);

    public override void OnSuccess(BaseDto record)
    {
        LogUtil.Log(EntryLine);
        int action;
        if (!successCases.TryGet(record.ActionName, out action))
            return;
        if (action == 0)
            PetBirthManager.Instance.ApplyBirthState(record.Param);
        else if (action == 1)
            PetBirthManager.Instance.ApplyBirthResult(record.Param);
    }

    public override void OnError(BaseDto record) { }
}
