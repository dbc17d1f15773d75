// The user registry in its least form: the own and visited user ids, the
// session's numeric field and the records parsed from replies.
using System.Collections;
using System.Collections.Generic;

public class UserDataManager
{
    public const string IdKey = "id";
    public const string NameKey = "name";
    public const string LevelKey = "level";

    static UserDataManager instance;
    static readonly object instanceLock = new object();

    public int SelfUserId;
    public int VisitedUserId;
    public int LastVisitedUserId;
    public int LoginField1;
    public int LoginField2;
    public int SessionValue;
    readonly Dictionary<int, UserData> users = new Dictionary<int, UserData>();

    public static UserDataManager Instance
    {
        get
        {
            lock (instanceLock)
            {
                if (instance == null)
                    instance = new UserDataManager();
                return instance;
            }
        }
    }

    public string SelfUserIdText { get { return SelfUserId.ToString(); } }

    public UserData GetSelfUser() { return GetUser(SelfUserId); }

    public UserData GetUser(int id)
    {
        lock (users)
        {
            UserData user;
            return users.TryGetValue(id, out user) ? user : null;
        }
    }

    // A user entry of a reply: a new record, or with reuse the registered record of that id.
    public UserData ParseUser(object entry, bool reuse)
    {
        var table = entry as Hashtable;
        if (table == null)
            return null;
        int id = CommonUtil.GetValue(table, IdKey, 0);
        UserData user = reuse ? GetUser(id) : null;
        if (user == null)
            user = new UserData();
        user.userId = id;
        user.userName = CommonUtil.GetValue(table, NameKey, user.userName);
        user.level = CommonUtil.GetValue(table, LevelKey, user.level);
        lock (users)
            users[id] = user;
        return user;
    }
}
