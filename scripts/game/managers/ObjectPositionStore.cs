// The positions of users' placed world objects: per user, per object id.
using System.Collections;
using System.Collections.Generic;
using G = GameProtocolTable;

public class ObjectPositionStore
{
    readonly Dictionary<int, Dictionary<int, ObjectPositionRecord>> users = new Dictionary<int, Dictionary<int, ObjectPositionRecord>>();

    public static ObjectPositionStore Instance { get { return ManagerSingleton<ObjectPositionStore>.Instance; } }

    // Every entry of the table is one object's position; the user's table is made
    // when the user has none yet.
    public void StoreAll(int userId, Hashtable table)
    {
        if (table == null)
            return;
        foreach (DictionaryEntry entry in table)
        {
            ObjectPositionRecord record = Parse(entry.Value as Hashtable);
            if (record != null)
                Put(userId, record);
        }
    }

    public static ObjectPositionRecord Parse(Hashtable entry)
    {
        if (entry == null)
            return null;
        return new ObjectPositionRecord {
            objectId = CommonUtil.GetValue(entry, G.PositionObjectKey, 0),
            x = CommonUtil.GetValue(entry, G.PositionXKey, 0f),
            y = CommonUtil.GetValue(entry, G.PositionYKey, 0f),
            z = CommonUtil.GetValue(entry, G.PositionZKey, 0f),
        };
    }

    public void Put(int userId, ObjectPositionRecord record)
    {
        lock (users)
        {
            Dictionary<int, ObjectPositionRecord> objects;
            if (!users.TryGetValue(userId, out objects))
                users[userId] = objects = new Dictionary<int, ObjectPositionRecord>();
            objects[record.objectId] = record;
        }
    }

    public bool HasUser(int userId)
    {
        lock (users)
            return users.ContainsKey(userId);
    }

    public ObjectPositionRecord Get(int userId, int objectId)
    {
        lock (users)
        {
            Dictionary<int, ObjectPositionRecord> objects;
            ObjectPositionRecord record;
            return users.TryGetValue(userId, out objects) && objects.TryGetValue(objectId, out record) ? record : null;
        }
    }

    public void Clear()
    {
        lock (users)
            users.Clear();
    }
}
