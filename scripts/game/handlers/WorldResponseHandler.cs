// The world module: users' pets and entries in the shared street, mini-game
// sessions, scene interaction, the race state and the avatar. Its notice actions
// belong to the notice module and are handed to that module's handler.
using System;
using System.Collections;
using G = GameProtocolTable;

public class WorldResponseHandler : ResponseHandlerBase
{
    const double EntryHoldHours = 12.0;

    static readonly ActionTable successCases = new ActionTable(G.C1, 0, G.C5, 1, G.C9, 2, G.C8, 3, G.C4, 4, G.C22, 4, G.C21, 5,
        G.C15, 6, G.C16, 7, G.C19, 8, G.C20, 9, G.C2, 10, G.C23, 11, G.C24, 12, G.C25, 13, G.C26, 14, G.C27, 15);

    public override void OnSuccess(BaseDto record)
    {
        var world = record as WorldDto;
        if (ForwardToNotice(record))
            return;
        int action;
        if (!successCases.TryGet(record.ActionName, out action))
            return;
        ParamObject p = record.Param;
        UserDataManager users = UserDataManager.Instance;
        switch (action)
        {
            case 0:
                App.GetService<PetService>().ApplyOwnPets(p, users.GetUser(p.GetResult(G.TargetUserKey, 0)));
                break;
            case 1:
                if (world != null)
                    App.RunOnMainThread(RefreshText, world);
                break;
            case 2:
                App.RunOnMainThread(ShowTakenNotice, null);
                TakeEntry(world);
                break;
            case 3:
                ReturnEntry(world);
                break;
            case 4:
                MiniGameManager.Instance.ApplyWorldA(p);
                break;
            case 5:
            case 12:
                MiniGameManager.Instance.ApplyWorldB(p);
                break;
            case 7:
                PetDataManager.Instance.ParsePetFromReply(p);
                break;
            case 8:
                SceneInteraction.Instance.ApplyWorldC19(p);
                break;
            case 9:
                if (RaceStateManager.Instance.Active)
                    RaceStateManager.Instance.ApplyWorldC20(p);
                else
                    StageStateManager.Instance.ApplyWorldC20(p);
                break;
            case 10:
            case 11:
                PetDataManager.Instance.ParsePet(p.GetResult<Hashtable>(G.PetEntryKey), true);
                break;
            case 14:
                users.UpdateSelfFromResponse(p);
                break;
            case 15:
                AvatarAssembler.Instance.ApplyReply(p);
                break;
        }
    }

    // The entry the owner held moves to the own user for twelve hours.
    static void TakeEntry(WorldDto world)
    {
        UserDataManager users = UserDataManager.Instance;
        UserData owner = world == null ? null : users.GetUser(world.ownerId);
        PetData entry = owner == null ? null : owner.GetPet(world.entryId);
        UserData self = users.GetSelfUser();
        if (entry == null || self == null)
            return;
        self.SetEntry(entry);
        entry.holderId = users.SelfUserId;
        entry.holdUntil = CommonUtil.LocalClock().AddHours(EntryHoldHours);
    }

    // The own user gives the entry back to its owner.
    static void ReturnEntry(WorldDto world)
    {
        UserDataManager users = UserDataManager.Instance;
        UserData self = users.GetSelfUser();
        PetData entry = self == null || world == null ? null : self.GetPet(world.entryId);
        if (entry == null)
            return;
        entry.holderId = 0;
        entry.holdUntil = CommonUtil.LocalClock();
        UserData owner = users.GetUser(world.ownerId);
        if (owner != null)
            owner.RemoveEntry(entry);
    }

    // A later source overwrites an earlier one.
    static void RefreshText(object argument)
    {
        var world = (WorldDto)argument;
        if (world.target == null)
            return;
        if (Edited(world.firstSource))
            world.target.text = world.firstSource.value;
        if (Edited(world.secondSource))
            world.target.text = world.secondSource.value;
        if (world.fallbackText != null)
            world.target.text = world.fallbackText;
    }

    static bool Edited(UITextInput source) { return source != null && source.value != source.defaultText; }

    static void ShowTakenNotice(object unused) { PopupMsgManager.Instance.ShowMessage(LocalLang.Shop.Text0131); }

    // The notice actions run the notice handler's hook for the record's status;
    // they are the notice module's whether or not its handler is there.
    public bool ForwardToNotice(BaseDto record)
    {
        int action;
        if (!NoticePushResponseHandler.NoticeActions.TryGet(record.ActionName, out action))
            return false;
        var notice = Registry.GetHandler(G.M19) as NoticePushResponseHandler;
        if (notice == null)
            return true;
        if (record.IsSuccess())
            notice.OnSuccess(record);
        else if (record.IsError())
            notice.OnError(record);
        return true;
    }

    public override void OnError(BaseDto record)
    {
        base.OnError(record);
        if (ForwardToNotice(record))
            return;
        if ((record.ActionName == G.C2 || record.ActionName == G.C5) && record.StatusDetail.ToString() == G.C35)
            PopupMsgManager.Instance.ShowMessage(LocalLang.MainUI.Text0525);
    }
}
