// The trade module: replies go to the trade state; refusals show the floating
// text of their error code.
using NorvaEngine;
using G = GameProtocolTable;

public class TradeResponseHandler : ResponseHandlerBase
{
    const string EntryLine = "trade reply";
    const string ErrorLine = "trade refused";
    const string CodeLine = "trade error code ";

    static readonly ActionTable successCases = new ActionTable(G.C1, 0, G.C2, 1, G.C4, 2, G.C5, 3, G.C3, 4, G.C9, 5);
    static readonly ActionTable errorCodes = new ActionTable(G.C46, 0, G.C47, 1, G.C1, 2, G.C2, 3, G.C4, 4, G.C5, 5, G.C3, 6);

    public override void OnSuccess(BaseDto record)
    {
        Debug.Log(EntryLine);
        int action;
        if (!successCases.TryGet(record.ActionName, out action))
            return;
        TradeManager trade = TradeManager.Instance;
        ParamObject p = record.Param;
        if (action == 0)
            trade.ApplyList(p);
        else if (action == 1)
            trade.ApplyOffer(p);
        else if (action == 2)
            trade.ApplyBuy(p);
        else if (action == 3)
            trade.ApplyCancel(p);
        else if (action == 4)
            trade.ApplySell(p);
        else
            trade.ApplyResult(p);
    }

    public override void OnError(BaseDto record)
    {
        ParamObject p = record.Param;
        string code = p.GetResult<string>(G.DetailKey);
        Debug.Log(ErrorLine);
        Debug.LogError(p.ParamsToJson());
        Debug.LogError(p.ResultToJson());
        Debug.Log(CodeLine + code);
        string message = MessageFor(code);
        if (!string.IsNullOrEmpty(message))
            ToastTip.Show(message);
    }

    static string MessageFor(string code)
    {
        int index;
        if (!errorCodes.TryGet(code, out index))
            return null;
        switch (index)
        {
            case 0: return LocalLang.TRADE.Text1057;
            case 1: return LocalLang.TRADE.Text1056;
            case 2: return LocalLang.TRADE.Text1060;
            case 3: return LocalLang.TRADE.Text1061;
            case 4: return LocalLang.TRADE.Text1062;
            case 5: return LocalLang.TRADE.Text1063;
            default: return LocalLang.TRADE.Text1064;
        }
    }
}
