// The shop-list module: nearly every reply carries the updated list for the
// shop-list manager, a few the own user's new state; an error's result code
// picks one of the shop notices.
using G = GameProtocolTable;

public class ShopListResponseHandler : ResponseHandlerBase
{
    const int LimitReachedCode = 110;
    const int OtherServerCode = 10008;

    enum Reaction
    {
        Merge,
        Attach,
        UserThenApply,
        Nothing,
        Apply,
        UserOnly,
        ApplyThenLimitNotice,
        ApplyThenUser,
    }

    static readonly ActionTable successCases = new ActionTable(G.C1, 0, G.C2, 1, G.C4, 2, G.C5, 3, G.C3, 4, G.C9, 5, G.C8, 6,
        G.C6, 7, G.C7, 8, G.C14, 9, G.C15, 10, G.C16, 11, G.C17, 12, G.C18, 13, G.C19, 14, G.C20, 15, G.C21, 16, G.C22, 17,
        G.C23, 18, G.C24, 19, G.C25, 20, G.C26, 21, G.C27, 22, G.C28, 23, G.C29, 24, G.C30, 25, G.C31, 26, G.C32, 27, G.C33, 28);

    // By the table's value: what that action's reply does.
    static readonly Reaction[] reactions = {
        Reaction.Merge, Reaction.Attach, Reaction.UserThenApply, Reaction.Nothing, Reaction.Apply, Reaction.UserThenApply,
        Reaction.Apply, Reaction.Apply, Reaction.Apply, Reaction.Apply, Reaction.Apply, Reaction.Apply, Reaction.Apply,
        Reaction.Apply, Reaction.Apply, Reaction.Apply, Reaction.Apply, Reaction.UserOnly, Reaction.UserOnly,
        Reaction.ApplyThenLimitNotice, Reaction.Apply, Reaction.Apply, Reaction.Apply, Reaction.ApplyThenUser, Reaction.Apply,
        Reaction.Apply, Reaction.Apply, Reaction.Apply, Reaction.Nothing,
    };

    public override void OnSuccess(BaseDto record)
    {
        int action;
        if (!successCases.TryGet(record.ActionName, out action))
            return;
        ShopListManager shops = ShopListManager.Instance;
        switch (reactions[action])
        {
            case Reaction.Merge:
                shops.MergeEntries(record);
                break;
            case Reaction.Attach:
                shops.AttachList(record);
                break;
            case Reaction.UserThenApply:
                UserDataManager.Instance.UpdateSelfFromResponse(record.Param);
                shops.ApplyList(record);
                break;
            case Reaction.Apply:
                shops.ApplyList(record);
                break;
            case Reaction.UserOnly:
                UserDataManager.Instance.UpdateSelfFromResponse(record.Param);
                break;
            case Reaction.ApplyThenLimitNotice:
                shops.ApplyList(record);
                if (record.StatusDetail == LimitReachedCode)
                    PopupMsgManager.Instance.ShowMessage(LocalLang.MiniGames.Text0743);
                break;
            case Reaction.ApplyThenUser:
                shops.ApplyList(record);
                UserDataManager.Instance.UpdateSelfFromResponse(record.Param);
                break;
        }
    }

    public override void OnError(BaseDto record)
    {
        base.OnError(record);
        PopupMsgManager.Instance.ShowMessage(ErrorText(record.StatusDetail));
    }

    static string ErrorText(int code)
    {
        switch (code)
        {
            case 101:
                return LocalLang.MainUI.Text0539;
            case 102:
                return LocalLang.MainUI.Text0537;
            case 103:
                return LocalLang.ShowTime.Text0573;
            case 104:
                return LocalLang.ShowTime.Text0599;
            case 106:
                return LocalLang.ShowTime.Text0607;
            case 109:
                ShopListDto shop = ShopListManager.Instance.GetCurrentShop();
                return string.Format(LocalLang.PetBirth.Text0621, shop == null ? 0 : shop.limit);
            case 107:
                return LocalLang.PetBirth.Text0670;
            case 108:
                return LocalLang.PetBirth.Text0671;
        }
        if (code == OtherServerCode || code.ToString() == G.C34)
            return LocalLang.PetBirth.Text0672;
        return LocalLang.ShowTime.Text0600;
    }
}
