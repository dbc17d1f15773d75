// The server's pushed item groups.
using System.Collections;
using G = GameProtocolTable;

public class ItemGroupPushResponseHandler : ResponseHandlerBase
{
    static readonly ActionTable successCases = new ActionTable(G.C1, 0);

    public override void OnSuccess(BaseDto record)
    {
        int action;
        if (successCases.TryGet(record.ActionName, out action))
            ItemGroupManager.Instance.AddGroups(record.Param.GetResult<ArrayList>(G.ItemGroupKey));
    }
}
