// The purchase state in its least form: the last purchase-state table of a reply.
using System.Collections;

public class PurchaseManager
{
    public Hashtable State;

    public static PurchaseManager Instance { get { return ManagerSingleton<PurchaseManager>.Instance; } }

    public void ApplyPurchaseState(ParamObject p)
    {
        var table = p.GetResult<Hashtable>(GameProtocolTable.PurchaseStateKey);
        if (table != null)
            State = table;
    }

    public void Clear() { State = null; }
}
