// The item catalogue module: loading, reloading, and loading with the items shown.
using G = GameProtocolTable;

public class CatalogResponseHandler : ResponseHandlerBase
{
    public const string EntryLine = "catalogue reply";

    static readonly ActionTable successCases = new ActionTable(G.C1, 0, G.C2, 1, G.C4, 2);

    public override void OnSuccess(BaseDto record)
    {
        LogUtil.Log(EntryLine);
        int action;
        if (!successCases.TryGet(record.ActionName, out action))
            return;
        ItemCatalogManager catalog = ItemCatalogManager.Instance;
        if (action == 0)
            catalog.LoadCatalog(record.Param);
        else if (action == 1)
            catalog.ReloadCatalog(record.Param);
        else
            catalog.LoadCatalogWithItems(record.Param);
    }

    public override void OnError(BaseDto record) { }
}
