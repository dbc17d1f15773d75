// The own user's relation lists in their least form: the first list's user ids
// (the heartbeat sends them), a second list, users asked and waiting, and how
// often the windows' data was rebuilt.
using System.Collections;
using System.Collections.Generic;

public class RelationManager
{
    const string RefreshLine = "relation windows rebuilt";
    const string PendingLine = "relation pending ";

    public readonly List<int> RelationIds = new List<int>();
    public readonly List<int> SecondIds = new List<int>();
    public readonly List<int> PendingIds = new List<int>();
    public int Refreshes;

    public static RelationManager Instance { get { return ManagerSingleton<RelationManager>.Instance; } }

    // Every user entry of the reply's user table joins the first list.
    public void LoadUserList(ParamObject p)
    {
        var table = p.GetResult<Hashtable>(GameProtocolTable.RelationUsersKey);
        if (table == null)
            return;
        var ids = new List<int>();
        foreach (DictionaryEntry entry in table)
        {
            UserData user = UserDataManager.Instance.ParseUser(entry.Value, false);
            if (user != null)
                ids.Add(user.id);
        }
        lock (RelationIds)
        {
            RelationIds.Clear();
            RelationIds.AddRange(ids);
        }
    }

    // The second list's entries each hold a user entry.
    public void LoadSecondList(ParamObject p)
    {
        var table = p.GetResult<Hashtable>(GameProtocolTable.RelationEntriesKey);
        if (table == null)
            return;
        var ids = new List<int>();
        foreach (DictionaryEntry entry in table)
        {
            var holder = entry.Value as Hashtable;
            UserData user = holder == null ? null : UserDataManager.Instance.ParseUser(holder[GameProtocolTable.UserEntryKey], false);
            if (user != null)
                ids.Add(user.id);
        }
        lock (SecondIds)
        {
            SecondIds.Clear();
            SecondIds.AddRange(ids);
        }
    }

    public void AddPendingUser(int id)
    {
        lock (PendingIds)
            if (!PendingIds.Contains(id))
                PendingIds.Add(id);
        LogUtil.Log(PendingLine, id);
    }

    public bool HasRelation1(int id)
    {
        lock (RelationIds)
            return RelationIds.Contains(id);
    }

    public void Accept(int id)
    {
        lock (PendingIds)
            PendingIds.Remove(id);
        lock (RelationIds)
            if (!RelationIds.Contains(id))
                RelationIds.Add(id);
    }

    public void Remove(int id)
    {
        lock (RelationIds)
            RelationIds.Remove(id);
        lock (SecondIds)
            SecondIds.Remove(id);
    }

    // A state push carries the first list again when it changed.
    public void ApplyPush(BaseDto record)
    {
        if (record.Param.HasResult(GameProtocolTable.RelationUsersKey))
            LoadUserList(record.Param);
    }

    public void Refresh()
    {
        LogUtil.Log(RefreshLine);
        Refreshes++;
    }

    public void Clear()
    {
        lock (RelationIds)
            RelationIds.Clear();
        lock (SecondIds)
            SecondIds.Clear();
        lock (PendingIds)
            PendingIds.Clear();
        Refreshes = 0;
    }
}
