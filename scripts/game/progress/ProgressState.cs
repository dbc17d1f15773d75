// The own user's progress and that of the user being visited, by definition id.
using System.Collections;
using System.Collections.Generic;

public class ProgressState
{
    public readonly Dictionary<int, ProgressRecord> own = new Dictionary<int, ProgressRecord>();
    public readonly Dictionary<int, ProgressRecord> visited = new Dictionary<int, ProgressRecord>();

    // The own table while the player looks at their own home.
    public static bool ViewingOwn()
    {
        UserDataManager users = UserDataManager.Instance;
        return users.VisitedUserId == users.SelfUserId || users.VisitedUserId == 0;
    }

    public Dictionary<int, ProgressRecord> Viewed { get { return ViewingOwn() ? own : visited; } }

    public ProgressRecord GetRecord(int id)
    {
        ProgressRecord record;
        return Viewed.TryGetValue(id, out record) ? record : null;
    }

    public Hashtable ToStorable()
    {
        var table = new Hashtable();
        foreach (ProgressRecord record in own.Values)
            table[record.id.ToString()] = record.count;
        return table;
    }

    public void Save()
    {
        LocalStoreManager.Instance.SetValue(ProgressTracker.StoreName, ProgressTracker.StoreKey, JsonUtil.ToJson(ToStorable()));
    }
}
