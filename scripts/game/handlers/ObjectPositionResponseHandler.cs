// The module of a user's placed world objects: all positions of a user, and one
// stored position, which also lands in the asking record.
using System.Collections;
using G = GameProtocolTable;

public class ObjectPositionResponseHandler : ResponseHandlerBase
{
    static readonly ActionTable successCases = new ActionTable(G.C1, 0, G.C2, 1, G.C4, 2);
    static readonly ActionTable errorCases = new ActionTable(G.C1, 0, G.C2, 1, G.C4, 2);

    public override void OnSuccess(BaseDto record)
    {
        int action;
        if (!successCases.TryGet(record.ActionName, out action) || action == 1)
            return;
        var typed = record as ObjectPositionDto;
        int userId = typed == null ? 0 : typed.userId;
        ObjectPositionStore store = ObjectPositionStore.Instance;
        var entry = record.Param.GetResult<Hashtable>(G.PositionsKey);
        if (action == 0)
        {
            store.StoreAll(userId, entry);
            return;
        }
        ObjectPositionRecord position = ObjectPositionStore.Parse(entry);
        if (position == null)
            return;
        store.Put(userId, position);
        if (typed != null)
            typed.position = position;
    }

    public override void OnError(BaseDto record)
    {
        base.OnError(record);
        int action;
        if (errorCases.TryGet(record.ActionName, out action) && action == 1)
            App.RunOnMainThreadDto(ShowRefusal, null);
    }

    static void ShowRefusal(BaseDto unused) { PopupMsgManager.Instance.ShowMessage(LocalLang.Street.Text0363); }
}
