// The catalogue panel module: each reply updates one part of the panel's data;
// a failed list load is remembered.
using G = GameProtocolTable;

public class CatalogPanelResponseHandler : ResponseHandlerBase
{
    static readonly ActionTable successCases = new ActionTable(G.C2, 0, G.C1, 1, G.C4, 2, G.C5, 3, G.C3, 4);
    static readonly ActionTable errorCases = new ActionTable(G.C2, 0, G.C1, 1);

    public override void OnSuccess(BaseDto record)
    {
        LogUtil.Log(CatalogResponseHandler.EntryLine);
        int action;
        if (!successCases.TryGet(record.ActionName, out action))
            return;
        CatalogPanelManager panel = CatalogPanelManager.Instance;
        switch (action)
        {
            case 0:
                panel.ReportPanelProgress(record.Param);
                break;
            case 1:
                panel.ApplyPanelList(record.Param);
                break;
            case 2:
                panel.ApplyPanelEntry(record.Param);
                break;
            case 3:
                panel.ApplyPanelUpdate(record.Param);
                break;
            case 4:
                panel.ApplyPanelSections(record.Param);
                break;
        }
    }

    public override void OnError(BaseDto record)
    {
        int action;
        if (errorCases.TryGet(record.ActionName, out action) && action == 0)
            CatalogPanelManager.Instance.MarkFailed();
    }
}
