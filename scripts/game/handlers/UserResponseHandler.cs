// The user module: the own user and visited users into their records with their
// pets and tasks, the own user's values and balances, and the notices of its
// error codes.
using System.Collections;

public class UserResponseHandler : ResponseHandlerBase
{
    const string EntryLine = "user reply";
    const string ParamsLine = "user parameters ";
    const string ResultLine = "user result ";
    const string RefusedLine = "user module refused a value change";
    const int OwnUserLoadedCode = 6;
    const int VisitEvent = 53;
    const int RelatedVisitEvent = 62;
    const int GainNoticeKind = 3;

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
            case 4:
                ApplyPetStats(record.Param);
                break;
            case 5:
                LogUtil.Log(ParamsLine, record.Param.ParamsToJson());
                LogUtil.Log(ResultLine, record.Param.ResultToJson());
                StoreOwnValues(record.Param, 0, false);
                break;
            case 6:
                StoreOwnValues(record.Param, 2, true);
                break;
            case 9:
                users.UpdateSelfFromResponse(record.Param);
                BagManager.Instance.ParseOwnItems(record.Param);
                break;
            case 10:
                users.ApplyUserValues(record.Param);
                break;
            case 11:
                ApplyGains(record.Param);
                break;
            case 12:
                LogUtil.LogError(RefusedLine);
                LogUtil.Log(ParamsLine, record.Param.ParamsToJson());
                LogUtil.Log(ResultLine, record.Param.ResultToJson());
                break;
            case 14:
                users.ApplySelfAndCatalog(record.Param);
                break;
            case 15:
                users.ApplyRewardReply(record.Param);
                break;
            case 3:
            case 7:
            case 8:
            case 13:
                users.UpdateSelfFromResponse(record.Param);
                break;
        }
    }

    // Two values of the reply from the first key on into the own record; with
    // notify the first goes through its change notice.
    static void StoreOwnValues(ParamObject p, int first, bool notify)
    {
        UserData self = UserDataManager.Instance.GetSelfUser();
        if (self == null)
            return;
        for (int i = first; i < first + 2; i++)
        {
            string key = GameProtocolTable.OwnValueKeys[i];
            if (!p.HasResult(key))
                continue;
            int value = p.GetResult(key, 0);
            if (notify && i == first)
                self.SetNotifiedValue(value);
            else
                self.replyValues[i] = value;
        }
    }

    void ApplyGains(ParamObject p)
    {
        UserDataManager users = UserDataManager.Instance;
        users.UpdateSelfFromResponse(p);
        UserCardManager card = UserCardManager.Instance;
        LogUtil.Log(ResultLine, card.CardValue);
        ApplyWallet(p, users.GetSelfUser(), true);
        BagManager.Instance.ParseOwnItems(p);
    }

    // Unknown pets are skipped; the loop goes on.
    static void ApplyPetStats(ParamObject p)
    {
        var stats = p.GetResult<Hashtable>(GameProtocolTable.PetEntryKey);
        if (stats != null)
        {
            foreach (DictionaryEntry entry in stats)
            {
                var values = entry.Value as Hashtable;
                PetData pet = values == null ? null : PetDataManager.Instance.GetPet(CommonUtil.GetValue(values, GameProtocolTable.PetIdKey, 0));
                if (pet == null)
                    continue;
                if (values.ContainsKey(GameProtocolTable.PetLevelKey))
                    pet.SetLevel(CommonUtil.GetValue(values, GameProtocolTable.PetLevelKey, 0));
                if (values.ContainsKey(GameProtocolTable.PetCounterKey))
                    pet.SetCounter(CommonUtil.GetValue(values, GameProtocolTable.PetCounterKey, 0));
                if (values.ContainsKey(GameProtocolTable.PetGrowthKey))
                    pet.SetGrowthStage(CommonUtil.GetValue(values, GameProtocolTable.PetGrowthKey, 0));
            }
        }
        UserData self = UserDataManager.Instance.GetSelfUser();
        if (self == null)
            return;
        var user = p.GetResult<Hashtable>(GameProtocolTable.UserEntryKey);
        if (user != null && user.ContainsKey(GameProtocolTable.UserLevelKey))
            self.Level = CommonUtil.GetValue(user, GameProtocolTable.UserLevelKey, 0);
        if (user != null && user.ContainsKey(GameProtocolTable.UserCountKey))
            self.SetNotifiedCount(CommonUtil.GetValue(user, GameProtocolTable.UserCountKey, 0));
        StoreOwnValues(p, 4, false);
    }

    public void ApplyUser(BaseDto record)
    {
        UserDataManager users = UserDataManager.Instance;
        TaskManager.Instance.ApplyTaskList(record.Param.GetResult<Hashtable>(GameProtocolTable.TaskTableKey));
        UserData user = users.UpdateSelfFromResponse(record.Param);
        if (user == null)
            return;
        App.GetService<PetService>().ApplyOwnPets(record.Param, user);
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
            if (RelationManager.Instance.HasRelation1(user.id))
                TaskManager.Instance.ReportProgress(RelatedVisitEvent, 1, 1, "", 0);
            ProgressTracker.Instance.AddProgress(VisitEvent, 1, true);
            TaskManager.Instance.ReportProgress(VisitEvent, 1, 1, "", 0);
            foreach (PetData pet in user.FindEntries(false))
            {
                pet.ComputeGrade();
                if (pet.ownerId != users.SelfUserId)
                    MiniGameManager.Instance.SetPetBusy(pet.petId, pet.state == 1);
            }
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
        var item = new StdItem { id = currency };
        App.RunOnMainThreadDto(delegate { ItemNoticeWindow.Show(GainNoticeKind, item, "", gain); }, null);
    }

    public override void OnError(BaseDto record)
    {
        int action;
        if (!errorCases.TryGet(record.ActionName, out action))
            return;
        string code = record.StatusDetail.ToString();
        if (action == 1)
        {
            App.RunOnMainThreadDto(delegate { WaitingWindow.SetVisible(false); }, null);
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
