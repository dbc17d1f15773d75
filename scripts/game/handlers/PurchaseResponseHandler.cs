// The game-currency purchase module: bought items into the bag, the own user's
// new balances, the purchase state and a bought pet.
using G = GameProtocolTable;

public class PurchaseResponseHandler : ResponseHandlerBase
{
    static readonly ActionTable successCases = new ActionTable(G.C1, 0, G.C2, 1, G.C5, 2, G.C3, 3, G.C4, 4, G.C9, 5, G.C8, 6, G.C7, 7);

    public override void OnSuccess(BaseDto record)
    {
        int action;
        if (!successCases.TryGet(record.ActionName, out action))
            return;
        ParamObject p = record.Param;
        UserDataManager users = UserDataManager.Instance;
        switch (action)
        {
            case 0:
            case 3:
                BagManager.Instance.ParseOwnItems(p);
                users.UpdateSelfFromResponse(p);
                break;
            case 1:
            case 7:
                PurchaseManager.Instance.ApplyPurchaseState(p);
                break;
            case 4:
                BagManager.Instance.ParseOwnItems(p);
                break;
            case 5:
                users.UpdateSelfFromResponse(p);
                break;
            case 6:
                users.UpdateSelfFromResponse(p);
                PetDataManager.Instance.ParsePet(p.GetResult<System.Collections.Hashtable>(G.PetEntryKey), false);
                break;
        }
    }
}
