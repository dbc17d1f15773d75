// The pushed state of several features at once: each feature takes its part, and
// the pushed record joins the local record cache.
using System.Collections;
using G = GameProtocolTable;

public class StatePushResponseHandler : ResponseHandlerBase
{
    static readonly ActionTable successCases = new ActionTable(G.C2, 0);

    public override void OnSuccess(BaseDto record)
    {
        int action;
        if (!successCases.TryGet(record.ActionName, out action))
            return;
        SharedStateManager.Instance.ApplyPush(record);
        StageStateManager.Instance.ApplyPush(record);
        PetPairManager.Instance.ApplyPush(record);
        RelationManager.Instance.ApplyPush(record);
        LocalRecordCache.Instance.StoreRecord(record.Param.GetResult<Hashtable>(G.CachedRecordKey));
    }
}
