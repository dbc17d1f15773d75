// The pet-information module: lists for the pairing windows and single pets,
// which land in the asking record.
using System.Collections;
using G = GameProtocolTable;

public class PetInfoResponseHandler : ResponseHandlerBase
{
    static readonly ActionTable successCases = new ActionTable(G.C1, 0, G.C2, 1);

    public override void OnSuccess(BaseDto record)
    {
        int action;
        if (!successCases.TryGet(record.ActionName, out action))
            return;
        if (action == 0)
        {
            PetInfoManager.Instance.LoadList(record);
            return;
        }
        var entry = record.Param.GetResult<Hashtable>(G.PetEntryKey);
        if (entry == null)
            return;
        PetData pet = PetDataManager.Instance.ParsePet(entry, true);
        var query = record as PetQueryDto;
        if (pet != null && query != null)
            query.pet = pet;
    }

    public override void OnError(BaseDto record) { }
}
