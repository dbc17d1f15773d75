// The module that answers with a user and that user's items, or with the own user.
using System.Collections;
using G = GameProtocolTable;

public class UserItemsResponseHandler : ResponseHandlerBase
{
    static readonly ActionTable successCases = new ActionTable(G.C1, 0, G.C14, 0, G.C4, 0, G.C6, 1, G.C7, 1);

    public override void OnSuccess(BaseDto record)
    {
        int action;
        if (!successCases.TryGet(record.ActionName, out action))
            return;
        ParamObject p = record.Param;
        if (action == 1)
        {
            UserDataManager.Instance.UpdateSelfFromResponse(p);
            return;
        }
        UserDataManager.Instance.ParseUser(p.GetResultObject(G.UserEntryKey), true);
        BagManager.Instance.ParseOwnItems(p);
    }
}
