// The trade state in its least form: the trade replies it was handed, each also
// written to the engine log with its parameters and result.
using NorvaEngine;

public class TradeManager : ReplyLedger
{
    public TradeManager() : base("trade") { }

    public static TradeManager Instance { get { return ManagerSingleton<TradeManager>.Instance; } }

    public void ApplyList(ParamObject p) { Apply("list", p); }
    public void ApplyOffer(ParamObject p) { Apply("offer", p); }
    public void ApplyBuy(ParamObject p) { Apply("buy", p); }
    public void ApplyCancel(ParamObject p) { Apply("cancel", p); }
    public void ApplySell(ParamObject p) { Apply("sell", p); }
    public void ApplyResult(ParamObject p) { Apply("result", p); }

    void Apply(string operation, ParamObject p)
    {
        Debug.Log("trade " + operation);
        Debug.Log(p.ParamsToJson());
        Debug.Log(p.ResultToJson());
        Keep(operation, p);
    }
}
