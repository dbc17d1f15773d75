// The configuration table data module: its reply loads one table.
using G = GameProtocolTable;

public class TableDataResponseHandler : ResponseHandlerBase
{
    static readonly ActionTable successCases = new ActionTable(G.C1, 0);

    public override void OnSuccess(BaseDto record)
    {
        int action;
        if (successCases.TryGet(record.ActionName, out action))
            TableDataManager.Instance.ApplyTable(record as TableDataDto);
    }
}
