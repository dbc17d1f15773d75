// A report of a store purchase to the game server: a receipt to verify, or a
// payment channel's order and result. Each action puts its own fields; optional
// texts only when not empty. The parameter type entry stays on the parameter
// table (not sent on the socket).
using System.Collections.Generic;

public class PaymentDto : BaseDto
{
    public string Kind = "";
    public string OrderText = "";
    public string Receipt = "";
    public string Signature = "";
    public string ProductId = "";
    public string Amount = "";
    public string Extra = "";
    public string OrderId = "";

    static Dictionary<string, int> actionTable;

    public PaymentDto() { ModuleName = GameProtocolTable.PaymentModule; }

    static Dictionary<string, int> ActionTable()
    {
        if (actionTable == null)
            actionTable = new Dictionary<string, int> {
                { GameProtocolTable.PaymentAction1, 0 }, { GameProtocolTable.PaymentAction2, 1 },
                { GameProtocolTable.PaymentAction3, 2 }, { GameProtocolTable.PaymentAction4, 3 },
                { GameProtocolTable.PaymentAction5, 4 }, { GameProtocolTable.PaymentAction6, 5 },
            };
        return actionTable;
    }

    public override ParamObject BuildParams()
    {
        ParamObject p = RequestParamBuilder.BuildParamObject(GameProtocolTable.PaymentModule, ActionName);
        p.SetParam(GameProtocolTable.PaymentParamKey, 10);
        int action;
        if (ActionName == null || !ActionTable().TryGetValue(ActionName, out action))
            return p;
        switch (action)
        {
            case 0: // receipt verification
                p.Put(GameProtocolTable.PaymentReceiptKey, CommonUtil.EncodeBase64(Receipt));
                p.Put(GameProtocolTable.PaymentVersionKey, AppManager.Config.versionText);
                p.Put(GameProtocolTable.CommonKeyUserId, UserDataManager.Instance.SelfUserIdText);
                break;
            case 1: // a channel order
                p.Put(GameProtocolTable.PaymentProductKey, ProductId);
                PutOptional(p, GameProtocolTable.PaymentAmountKey, Amount);
                p.Put(GameProtocolTable.CommonKeyChannel, DeviceService.GetChannel());
                p.Put(GameProtocolTable.CommonKeyUserId, UserDataManager.Instance.SelfUserIdText);
                break;
            case 2: // the state of an order
                p.Put(GameProtocolTable.PaymentOrderKey, OrderId);
                break;
            case 3: // a channel's result report
                p.Put(GameProtocolTable.PaymentKindKey, Kind);
                p.Put(GameProtocolTable.PaymentOrderKey, OrderText);
                PutOptional(p, GameProtocolTable.PaymentReceiptPlainKey, Receipt);
                PutOptional(p, GameProtocolTable.PaymentSignatureKey, Signature);
                p.Put(GameProtocolTable.CommonKeyChannel, DeviceService.GetChannel());
                if (Kind == GameProtocolTable.PaymentChannelOrderKind)
                    {
                    IChannelAdapter adapter = DeviceService.GetChannelAdapter();
                    if (adapter != null)
                        adapter.AddRecordParams(p);
                }
                break;
            case 4: // the result of a purchase
                p.Put(GameProtocolTable.PaymentKindKey, Kind);
                p.Put(GameProtocolTable.PaymentOrderKey, OrderText);
                PutOptional(p, GameProtocolTable.PaymentExtraKey, Extra);
                p.Put(GameProtocolTable.CommonKeyUserId, UserDataManager.Instance.SelfUserIdText);
                break;
            case 5: // restoring a receipt
                p.Put(GameProtocolTable.PaymentReceiptKey, CommonUtil.EncodeBase64(Receipt));
                p.Put(GameProtocolTable.PaymentVersionKey, AppManager.Config.versionText);
                break;
        }
        return p;
    }

    static void PutOptional(ParamObject p, string key, string value)
    {
        if (!CommonUtil.IsNullOrEmpty(value))
            p.Put(key, value);
    }
}
