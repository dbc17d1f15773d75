// The bag's item-group module: a changed group comes with the own items it holds.
using System.Collections;
using G = GameProtocolTable;

public class ItemGroupResponseHandler : ResponseHandlerBase
{
    static readonly ActionTable successCases = new ActionTable(G.C1, 0, G.C2, 1, G.C4, 2);

    public override void OnSuccess(BaseDto record)
    {
        int action;
        if (!successCases.TryGet(record.ActionName, out action) || action != 1)
            return;
        BagManager.Instance.ParseOwnItems(record.Param);
        ItemGroupManager.Instance.AddOrUpdateGroup(record.Param.GetResult<Hashtable>(G.ItemGroupKey));
    }

    public override void OnError(BaseDto record) { }
}
