// The user-card manager in its least form: the card value its requests send, the
// last card read from a reply and shown, the recent users (newest first) and the
// listed users, and how often the card window was told to reset.
using System.Collections;
using System.Collections.Generic;

public class UserCardManager
{
    const string ShowLine = "user card shown: ";

    public int CardValue;
    public Hashtable LastCard;
    public Hashtable ShownCard;
    public int Resets;
    public readonly List<UserData> RecentUsers = new List<UserData>();
    public readonly List<UserData> Users = new List<UserData>();

    public static UserCardManager Instance { get { return ManagerSingleton<UserCardManager>.Instance; } }

    // The reply's card values, as a new card table.
    public Hashtable ApplyCard(BaseDto record)
    {
        var card = record.Param.GetResult<Hashtable>(GameProtocolTable.UserCardKey);
        LastCard = card == null ? new Hashtable() : new Hashtable(card);
        return LastCard;
    }

    public void ShowCard(Hashtable card, bool flag)
    {
        ShownCard = card;
        LogUtil.Log(ShowLine, card == null ? 0 : card.Count);
    }

    public void InsertRecentUser(UserData user)
    {
        lock (RecentUsers)
            RecentUsers.Insert(0, user);
    }

    public void AddUser(UserData user)
    {
        lock (Users)
            Users.Add(user);
    }

    public void ResetWindow() { Resets++; }

    public void Clear()
    {
        LastCard = ShownCard = null;
        Resets = 0;
        lock (RecentUsers)
            RecentUsers.Clear();
        lock (Users)
            Users.Clear();
    }
}
