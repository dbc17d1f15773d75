// The progress tracker's request side: fetch, report and claim, and the sorted task
// lists of the progress panel.
using System.Collections.Generic;

public partial class ProgressService : BaseService
{
    // Answered at once from the own table when the player looks at their own progress.
    public void FetchProgress(FeatureRequest01 record)
    {
        ProgressState state = ProgressTracker.Instance.State;
        bool own = ProgressState.ViewingOwn();
        if (own && state.own.Count > 0)
        {
            if (record.Callback != null)
                record.Callback(record);
            return;
        }
        UserDataManager users = UserDataManager.Instance;
        record.par4 = own ? users.SelfUserId : users.VisitedUserId;
        SendFeature(record, GameProtocolTable.M01, GameProtocolTable.A1);
    }

    public void ReportCompleted(FeatureRequest01 record) { SendFeature(record, GameProtocolTable.M01, GameProtocolTable.A2); }
    public void ClaimReward(FeatureRequest01 record) { SendFeature(record, GameProtocolTable.M01, GameProtocolTable.A3); }

    // The watchers go with the groups only while the list is of the own progress.
    public void RefreshTaskList(string groupKey, BaseDto record)
    {
        ProgressTracker tracker = ProgressTracker.Instance;
        UserDataManager users = UserDataManager.Instance;
        tracker.groups.Clear();
        if (record == null || record.UserId == users.SelfUserId || users.VisitedUserId == 0)
            tracker.watchers.Clear();
        BuildTaskList(groupKey);
        App.RunOnMainThreadDto(OnTaskListReady, null);
    }

    public List<ProgressTaskItem> BuildTaskList(string groupKey)
    {
        ProgressTracker tracker = ProgressTracker.Instance;
        List<ProgressTaskItem> built;
        if (tracker.groups.TryGetValue(groupKey, out built))
        {
            built.Sort(CompareTaskItems);
            return built;
        }
        if (tracker.definitions.Count == 0)
            return new List<ProgressTaskItem>();
        ProgressState state = tracker.State;
        int done = 0;
        foreach (ProgressDefinition definition in tracker.definitions)
        {
            if (definition == null)
                continue;
            ProgressRecord record = state.GetRecord(definition.id) ?? new ProgressRecord { id = definition.id };
            var item = new ProgressTaskItem { definition = definition, record = record, id = definition.id };
            List<ProgressTaskItem> group;
            if (!tracker.groups.TryGetValue(definition.groupKey, out group))
                tracker.groups[definition.groupKey] = group = new List<ProgressTaskItem>();
            group.Add(item);
            if (tracker.IsDone(definition.id))
                done++;
            else if (ProgressState.ViewingOwn())
                Watch(tracker, definition.eventType, item);
        }
        tracker.doneCount = done;
        if (!tracker.groups.TryGetValue(groupKey, out built))
            return new List<ProgressTaskItem>();
        built.Sort(CompareTaskItems);
        return built;
    }

    // An index left from an earlier build is kept; each definition watches once per list.
    static void Watch(ProgressTracker tracker, int eventType, ProgressTaskItem item)
    {
        List<ProgressTaskItem> list;
        if (!tracker.watchers.TryGetValue(eventType, out list))
        {
            tracker.watchers[eventType] = list = new List<ProgressTaskItem>();
            tracker.watcherIndex[eventType] = new Dictionary<int, ProgressTaskItem>();
        }
        Dictionary<int, ProgressTaskItem> index = tracker.watcherIndex[eventType];
        if (index.ContainsKey(item.id))
            return;
        list.Add(item);
        index[item.id] = item;
    }

    // Rows over target rise to the top, rows without progress sink, claimed rows go last.
    public static int CompareTaskItems(ProgressTaskItem a, ProgressTaskItem b)
    {
        if (a == null || b == null)
            return 0;
        if (a.record.IsClaimed)
            return b.record.IsClaimed ? 0 : 1;
        if (b.record.IsClaimed)
            return -1;
        if (a.record.count <= 0)
            return b.record.count > 0 ? 1 : 0;
        if (b.record.count <= 0)
            return -1;
        bool aOver = a.record.count > a.definition.target;
        bool bOver = b.record.count > b.definition.target;
        if (aOver)
            return bOver ? 0 : -1;
        return bOver ? 1 : 0;
    }

    public void OnTaskListReady(BaseDto record) { LogUtil.Log("progress panel redraws"); }
}
