// The shape the three activity-state managers share: one state per activity id,
// each reply's activity table replacing that state's status and entries.
using System.Collections;
using System.Collections.Generic;

public abstract class ActivityStateBook
{
    const string NotifyLine = "activity windows told: ";

    readonly Dictionary<int, ActivityState> states = new Dictionary<int, ActivityState>();
    readonly object statesLock = new object();

    public ActivityState GetState(int id)
    {
        lock (statesLock)
        {
            ActivityState state;
            return states.TryGetValue(id, out state) ? state : null;
        }
    }

    public void Clear()
    {
        lock (statesLock)
            states.Clear();
    }

    // The state the reply's activity table names, updated; null when the record or
    // its table is missing.
    protected ActivityState Apply(BaseDto record)
    {
        if (record == null)
            return null;
        var table = record.Param.GetResult<Hashtable>(GameProtocolTable.ActivityTableKey);
        if (table == null)
            return null;
        int id = CommonUtil.GetValue(table, GameProtocolTable.ActivityIdKey, 0);
        ActivityState state;
        lock (statesLock)
        {
            if (!states.TryGetValue(id, out state))
            {
                state = new ActivityState { id = id };
                states[id] = state;
            }
            state.status = CommonUtil.GetValue(table, GameProtocolTable.ActivityStatusKey, state.status);
            ArrayList entries = CommonUtil.GetValue<ArrayList>(table, GameProtocolTable.ActivityEntriesKey);
            state.entries = entries == null ? new ArrayList() : new ArrayList(entries);
            state.stamp = CommonUtil.LocalClock();
        }
        LogUtil.Log(NotifyLine, GetType().Name, " ", id);
        return state;
    }
}
