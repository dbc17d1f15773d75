// The player's progress towards the progress definitions: events reported from all
// over the game count per definition; completions go to the server in one text per
// call, and the own counts are kept in a local store between sessions.
using System.Collections;
using System.Collections.Generic;
using System.Text;
using System.Xml;

public class ProgressTracker
{
    public const string StoreName = "progress";
    public const string StoreKey = "counts";
    public const string EntrySeparator = ":";
    public const string CompletionSeparator = ",";
    static readonly string[] AttributeNames = { "id", "name", "desc", "cond", "event", "target", "kind" };
    static Dictionary<string, int> attributeCases;

    static ProgressTracker instance;

    public readonly List<ProgressDefinition> definitions = new List<ProgressDefinition>();
    public readonly Dictionary<int, ProgressDefinition> definitionsById = new Dictionary<int, ProgressDefinition>();
    public Dictionary<string, List<ProgressTaskItem>> groups = new Dictionary<string, List<ProgressTaskItem>>();
    public Dictionary<int, List<ProgressTaskItem>> watchers = new Dictionary<int, List<ProgressTaskItem>>();
    public readonly Dictionary<int, Dictionary<int, ProgressTaskItem>> watcherIndex = new Dictionary<int, Dictionary<int, ProgressTaskItem>>();
    readonly ProgressState state = new ProgressState();
    bool stateLoaded;
    public int doneCount;
    public int definitionsLoaded;

    public static ProgressTracker Instance
    {
        get
        {
            if (instance == null)
                instance = new ProgressTracker();
            return instance;
        }
    }

    public static void Reset() { instance = null; }

    public ProgressState State
    {
        get
        {
            if (!stateLoaded)
            {
                stateLoaded = true;
                LoadStoredProgress();
            }
            return state;
        }
    }

    public int GetGroupCount() { return groups != null ? groups.Count : 0; }

    public void LoadDefinitionsFrom(string text) { LoadDefinitions(text); }

    // Malformed XML raises the XML library's error before anything is dropped.
    public void LoadDefinitions(string xmlText)
    {
        XmlNodeList nodes = XmlUtil.LoadXmlNodes(xmlText);
        definitions.Clear();
        if (attributeCases == null)
        {
            var cases = new Dictionary<string, int>(AttributeNames.Length);
            for (int i = 0; i < AttributeNames.Length; i++)
                cases[AttributeNames[i]] = i;
            attributeCases = cases;
        }
        foreach (XmlNode node in nodes)
        {
            var element = node as XmlElement;
            if (element == null)
                continue;
            var definition = new ProgressDefinition();
            foreach (XmlAttribute attribute in element.Attributes)
            {
                int which;
                if (!attributeCases.TryGetValue(attribute.Name, out which))
                    continue;
                string value = attribute.Value;
                switch (which)
                {
                    case 0: definition.SetId(CommonUtil.ParseInt(value)); break;
                    case 1: definition.name = value; break;
                    case 2: definition.description = value; break;
                    case 3: definition.ParseCondition(value); break;
                    case 4: definition.eventType = CommonUtil.ParseInt(value); break;
                    case 5: definition.target = CommonUtil.ParseInt(value); break;
                    case 6: definition.kind = CommonUtil.ParseInt(value); break;
                }
            }
            definitionsLoaded++;
            definitions.Add(definition);
            definitionsById[definition.id] = definition;
        }
    }

    public ProgressDefinition GetDefinition(int id)
    {
        ProgressDefinition definition;
        return definitionsById.TryGetValue(id, out definition) ? definition : null;
    }

    public bool IsDone(int id)
    {
        ProgressRecord record;
        if (!State.Viewed.TryGetValue(id, out record))
            return false;
        if (record.IsClaimed)
            return true;
        ProgressDefinition definition = GetDefinition(id);
        return definition != null && record.count >= definition.target;
    }

    // Counted events add the amount; level events keep the highest value seen.
    // Every completion of the call goes out in one text, last watcher first.
    public void AddProgress(int eventType, int amount, bool add)
    {
        List<ProgressTaskItem> items;
        if (!watchers.TryGetValue(eventType, out items) || items.Count == 0)
            return;
        var completed = new StringBuilder();
        bool changed = false;
        Dictionary<int, ProgressRecord> own = State.own;
        for (int i = items.Count - 1; i >= 0; i--)
        {
            ProgressTaskItem item = items[i];
            if (item == null)
                continue;
            int target = item.definition.target;
            ProgressRecord record;
            if (own.TryGetValue(item.id, out record))
            {
                if (record.count >= target)
                    continue;
                if (add)
                    record.count += amount;
                else if (amount > record.count)
                {
                    record.count = amount;
                    changed = true;
                }
            }
            else
            {
                record = new ProgressRecord { id = item.id, count = amount };
                own[item.id] = record;
            }
            if (record.count >= target)
            {
                AppendEntry(completed, item.id, record.count);
                ProgressTaskItem done = item;
                AppManager app = AppContext.GetManager();
                if (app != null)
                    app.RunOnMainThreadDto(delegate { LogUtil.Log("progress complete ", done.id, " ", done.definition.name); }, null);
                changed = true;
            }
            else if (item.definition.kind == 1 && record.count != 0)
            {
                AppendEntry(completed, item.id, record.count);
                changed = true;
            }
        }
        AppManager manager = AppContext.GetManager();
        if (changed)
        {
            string text = completed.ToString();
            if (manager == null || manager.IsMainThread())
                ReportCompleted(text);
            else
                manager.RunOnMainThread(delegate { ReportCompleted(text); }, null);
        }
        else if (manager != null)
        {
            manager.GetService<ProgressService>().RefreshTaskList(GameProtocolTable.A1, null);
        }
    }

    static void AppendEntry(StringBuilder text, int id, int count)
    {
        if (text.Length > 0)
            text.Append(CompletionSeparator);
        text.Append(id).Append(EntrySeparator).Append(count);
    }

    public void ReportCompleted(string text)
    {
        if (string.IsNullOrEmpty(text))
            return;
        AppManager manager = AppContext.GetManager();
        if (manager == null)
            return;
        manager.GetService<ProgressService>().ReportCompleted(new FeatureRequest01 { par2 = text });
    }

    public void RefreshIfNeeded(bool flag)
    {
        AppManager manager = AppContext.GetManager();
        if (flag && manager != null)
            manager.GetService<ProgressService>().RefreshTaskList(GameProtocolTable.A1, null);
    }

    // The fetch replies carry the counts as a JSON table under the store's key.
    public void LoadOwnAchievements(BaseDto record) { OnProgressReply(record, State.own); }
    public void LoadUserAchievements(BaseDto record) { OnProgressReply(record, State.visited); }

    void OnProgressReply(BaseDto record, Dictionary<int, ProgressRecord> table)
    {
        string text = record.Param != null ? record.Param.GetParam<string>(StoreKey) : null;
        var counts = text != null ? JsonUtil.Decode(text) as Hashtable : null;
        if (counts == null)
            return;
        table.Clear();
        Fill(table, counts);
        AppManager manager = AppContext.GetManager();
        if (manager != null)
            manager.GetService<ProgressService>().RefreshTaskList(GameProtocolTable.A1, record);
    }

    // A report the server accepted: the task list is built again for its listeners.
    public void ApplyAchievementReport(BaseDto record)
    {
        AppManager manager = AppContext.GetManager();
        if (manager != null)
            manager.GetService<ProgressService>().RefreshTaskList(GameProtocolTable.A1, record);
    }

    // Another kind of record names no claimed achievement: nothing is booked.
    public void ApplyAchievementReward(BaseDto record)
    {
        if (record == null)
            return;
        var claim = record as FeatureRequest01;
        int id = claim != null ? claim.par3 : 0;
        if (record.Param != null)
            UserDataManager.Instance.ParseUser(record.Param.GetResultObject(GameProtocolTable.UserEntryKey), true);
        ProgressRecord progress;
        if (!State.own.TryGetValue(id, out progress))
            State.own[id] = progress = new ProgressRecord { id = id };
        progress.status = 1;
        ProgressDefinition definition = GetDefinition(id);
        AppManager manager = AppContext.GetManager();
        if (manager == null)
            return;
        if (definition != null)
            manager.RunOnMainThreadDto(delegate { LogUtil.Log("progress reward ", definition.id, " ", definition.name); }, null);
        manager.GetService<ProgressService>().RefreshTaskList(GameProtocolTable.A1, record);
    }

    public void ClearOwn() { State.own.Clear(); }

    public void FillOwnFrom(Hashtable counts) { Fill(state.own, counts); }

    static void Fill(Dictionary<int, ProgressRecord> table, Hashtable counts)
    {
        foreach (DictionaryEntry entry in counts)
        {
            int id = CommonUtil.ParseInt(entry.Key.ToString());
            table[id] = new ProgressRecord { id = id, count = CommonUtil.ParseInt(entry.Value != null ? entry.Value.ToString() : "") };
        }
    }

    public string ReadStoredProgress() { return LocalStoreManager.Instance.GetValue(StoreName, StoreKey, ""); }

    public void LoadStoredProgress()
    {
        string text = ReadStoredProgress();
        var counts = string.IsNullOrEmpty(text) ? null : JsonUtil.Decode(text) as Hashtable;
        if (counts != null)
            FillOwnFrom(counts);
    }
}
