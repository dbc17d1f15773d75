// The relation service's reply side: an accepted or removed relation and a user
// entry the relation replies carry, into the relation lists.
public partial class RelationService
{
    const string AcceptedLine = "relation accepted ";
    const string RemovedLine = "relation removed ";

    public void ApplyAccepted(int userId)
    {
        LogUtil.Log(AcceptedLine, userId);
        RelationManager.Instance.Accept(userId);
    }

    public void ApplyRemoved(int userId)
    {
        LogUtil.Log(RemovedLine, userId);
        RelationManager.Instance.Remove(userId);
    }

    // The reply's user entry, or the held record of the user when it has none.
    public UserData ApplyUserEntry(int userId, ParamObject p)
    {
        UserDataManager users = UserDataManager.Instance;
        UserData user = users.ParseUser(p.GetResultObject(GameProtocolTable.UserEntryKey), false) ?? users.GetUser(userId);
        if (user != null)
            RelationManager.Instance.Accept(user.id);
        return user;
    }
}
