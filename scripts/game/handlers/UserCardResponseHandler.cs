// The user-card module: a user's card, and the recent-user and user lists it
// shows; a card request that could not be sent hides the busy indicator.
using System;
using System.Collections;
using G = GameProtocolTable;

public class UserCardResponseHandler : ResponseHandlerBase
{
    const string EntryLine = "user card reply";
    const string ErrorLine = "user card refused";
    const string SendFailedLine = "user card not sent";
    const double RecentDays = 3.0;
    const long TicksPerDay = 864000000000L;
    // Pets shown on a card carry this first attribute.
    const int CardPetAttribute = 100;

    static readonly ActionTable successCases = new ActionTable(G.C1, 0, G.C2, 1);

    public override void OnSuccess(BaseDto record)
    {
        LogUtil.Log(EntryLine);
        int action;
        if (!successCases.TryGet(record.ActionName, out action))
            return;
        UserCardManager cards = UserCardManager.Instance;
        if (action == 0)
        {
            cards.ShowCard(cards.ApplyCard(record), false);
            return;
        }
        ParamObject p = record.Param;
        var recent = p.GetResult<Hashtable>(G.RecentUsersKey);
        if (recent != null)
        {
            DateTime now = CommonUtil.LocalClock();
            foreach (DictionaryEntry entry in recent)
            {
                var holder = entry.Value as Hashtable;
                if (holder == null || !IsRecent(holder, now))
                    continue;
                UserData user = ParseListed(holder);
                if (user != null)
                    cards.InsertRecentUser(user);
            }
        }
        var listed = p.GetResult<Hashtable>(G.UserEntryKey);
        if (listed == null)
            return;
        foreach (DictionaryEntry entry in listed)
        {
            var holder = entry.Value as Hashtable;
            UserData user = holder == null ? null : ParseListed(holder);
            if (user != null)
                cards.AddUser(user);
        }
    }

    // A time that does not read as one counts as recent.
    static bool IsRecent(Hashtable holder, DateTime now)
    {
        DateTime time = CommonUtil.ParseDateTime(CommonUtil.GetValue<string>(holder, G.RecentTimeKey));
        if (time == DateTime.MinValue)
            return true;
        return (double)(now - time).Ticks / TicksPerDay <= RecentDays;
    }

    // The listed user with its shown pet; null for the own user.
    static UserData ParseListed(Hashtable holder)
    {
        UserData user = UserDataManager.Instance.ParseUser(holder[G.UserEntryKey], false);
        if (user == null || user.id == UserDataManager.Instance.SelfUserId)
            return null;
        PetData pet = PetDataManager.Instance.ParsePet(holder[G.PetEntryKey] as Hashtable, false);
        if (pet != null)
        {
            pet.attribute = CardPetAttribute;
            user.SetEntry(pet);
            user.currentPetId = pet.petId;
            user.selectedPet = pet;
        }
        return user;
    }

    public override void OnError(BaseDto record)
    {
        base.OnError(record);
        LogUtil.Log(ErrorLine);
    }

    public override void OnSendFailed(BaseDto record)
    {
        base.OnSendFailed(record);
        LogUtil.Log(SendFailedLine);
        WaitingWindow.SetVisible(false);
        UserCardManager.Instance.ResetWindow();
    }
}
