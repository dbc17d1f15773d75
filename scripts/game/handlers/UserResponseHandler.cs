// The user module: the own user and visited users into their records, the own
// user's balances, and the notices of its error codes. Cases whose managers this
// part of the game does not hold yet change the records only.
using System.Collections;

public class UserResponseHandler : ResponseHandlerBase
{
    const string EntryLine = "user reply";
    const int OwnUserLoadedCode = 6;

    static readonly ActionTable successCases = new ActionTable(GameProtocolTable.A1, 0, GameProtocolTable.A4, 1, GameProtocolTable.A3, 2,
        GameProtocolTable.A9, 3, GameProtocolTable.C14, 4, GameProtocolTable.C15, 5, GameProtocolTable.C21, 6, GameProtocolTable.A8, 7,
        GameProtocolTable.C18, 8, GameProtocolTable.C17, 9, GameProtocolTable.C16, 9, GameProtocolTable.C19, 10,
        GameProtocolTable.C20, 11, GameProtocolTable.C22, 12, GameProtocolTable.C23, 13, GameProtocolTable.C25, 14,
        GameProtocolTable.C26, 15);
    static readonly ActionTable errorCases = new ActionTable(GameProtocolTable.C19, 0, GameProtocolTable.A4, 1, GameProtocolTable.A8, 2,
        GameProtocolTable.C26, 3);
    static readonly ActionTable rewardErrorCodes = new ActionTable(GameProtocolTable.A5, 0, GameProtocolTable.A3, 1, GameProtocolTable.A9, 2);

    public override void OnSuccess(BaseDto record)
    {
        LogUtil.Log(EntryLine);
        int action;
        if (!successCases.TryGet(record.ActionName, out action))
            return;
        UserDataManager users = UserDataManager.Instance;
        switch (action)
        {
            case 0:
            case 1:
                ApplyUser(record);
                break;
            case 2:
                users.UpdateSelfFromResponse(record.Param);
                record.FireCallback();
                break;
            case 11:
                ApplyWallet(record.Param, users.UpdateSelfFromResponse(record.Param), true);
                break;
            case 3:
            case 7:
            case 8:
            case 9:
            case 13:
            case 14:
            case 15:
                users.UpdateSelfFromResponse(record.Param);
                break;
        }
    }

    public void ApplyUser(BaseDto record)
    {
        UserDataManager users = UserDataManager.Instance;
        UserData user = users.UpdateSelfFromResponse(record.Param);
        if (user == null)
            return;
        ApplyWallet(record.Param, user, false);
        if (user.id == users.SelfUserId)
        {
            App.Http.SetCommonParam(GameProtocolTable.CommonKeyUserKind, user.kind.ToString());
            record.Args = new object[] { OwnUserLoadedCode };
            users.SetVisitedUserId(users.SelfUserId);
        }
        if (record.ActionName == GameProtocolTable.A4)
        {
            users.LastVisitedUserId = user.id;
            users.SetVisitedUserId(user.id);
            record.UserId = user.id;
            var visit = record as VisitDto;
            if (visit != null)
                visit.targetUserId = user.id;
            ProgressTracker.Instance.AddProgress(53, 1, true);
            foreach (PetData pet in user.FindEntries(false))
                pet.ComputeGrade();
        }
        else
        {
            record.UserId = user.id;
        }
    }

    // The new balances replace the old; with show gains each balance that rose is shown.
    public void ApplyWallet(ParamObject p, UserData user, bool showGains)
    {
        if (user == null || user.id != UserDataManager.Instance.SelfUserId)
            return;
        WalletData wallet = WalletData.FromEntry(p.GetResult<Hashtable>(GameProtocolTable.UserWalletKey));
        if (wallet == null)
            return;
        WalletData old = user.wallet ?? new WalletData();
        if (showGains)
        {
            ShowGain(GameProtocolTable.WalletSecondCurrencyKey, old.secondCurrency, wallet.secondCurrency);
            ShowGain(GameProtocolTable.WalletCoinsKey, old.coins, wallet.coins);
            ShowGain(GameProtocolTable.WalletBonusCoinsKey, old.bonusCoins, wallet.bonusCoins);
        }
        user.wallet = wallet;
    }

    void ShowGain(string currency, int before, int after)
    {
        if (after <= before)
            return;
        int gain = after - before;
        App.RunOnMainThreadDto(delegate { ToastTip.Show(currency + " +" + gain); }, null);
    }

    public override void OnError(BaseDto record)
    {
        int action;
        if (!errorCases.TryGet(record.ActionName, out action))
            return;
        string code = record.StatusDetail.ToString();
        if (action == 1)
        {
            App.RunOnMainThreadDto(delegate { LogUtil.Log("waiting window hidden"); }, null);
        }
        else if (action == 2)
        {
            if (code == GameProtocolTable.C35)
                PopupMsgManager.Instance.ShowMessage(LocalLang.MainUI.Text0525);
        }
        else if (action == 3)
        {
            int reaction;
            if (rewardErrorCodes.TryGet(code, out reaction))
                PopupMsgManager.Instance.ShowMessage(reaction == 2 ? LocalLang.MiniGames.Text0764 : LocalLang.MiniGames.Text0762);
        }
    }
}
