// The catalogue of downloadable data files and their download: an index lists the
// files, two of which are themselves lists (mode 2 and mode 3) downloaded again
// only when their version changed since the last complete run. It is also the
// table of load tasks by path that the resource loaders share. Main thread only.
using System.Collections.Generic;
using System.IO;
using System.Xml;

public class DataFileManager
{
    const string Mode2Line = "data file (list 2): ";
    const string Mode3Line = "data file (list 3): ";
    const string ResultMiddle = " error: ";

    readonly AppManager owner;
    readonly Dictionary<string, LoadTask> indexById = new Dictionary<string, LoadTask>();
    readonly Dictionary<string, LoadTask> indexByPath = new Dictionary<string, LoadTask>();
    readonly Dictionary<string, LoadTask> mode2ByPath = new Dictionary<string, LoadTask>();
    readonly Dictionary<string, LoadTask> mode3ByPath = new Dictionary<string, LoadTask>();
    readonly List<LoadTask> mode3List = new List<LoadTask>();
    int pending;
    int mode2Version;
    int mode2Done;
    int mode2Failed;
    int mode3Version;
    int mode3Done;

    // The content's resource version that the sign-in reply names.
    public int ResourceVersion;

    public DataFileManager(AppManager owner) { this.owner = owner; }

    public int Pending { get { return pending; } }
    public int Mode2Count { get { return mode2ByPath.Count; } }
    public int Mode3Count { get { return mode3List.Count; } }
    public int Mode2Version { get { return mode2Version; } }
    public int Mode3Version { get { return mode3Version; } }

    public LoadTask ParseEntry(XmlElement element)
    {
        return new LoadTask {
            id = Attribute(element, GameProtocolTable.DataFileIdAttribute),
            path = Attribute(element, GameProtocolTable.DataFilePathAttribute),
            name = Attribute(element, GameProtocolTable.DataFileNameAttribute),
            version = CommonUtil.ParseInt(Attribute(element, GameProtocolTable.DataFileVersionAttribute)),
            kind = (ResourceKind)CommonUtil.ParseInt(Attribute(element, GameProtocolTable.DataFileKindAttribute)),
            source = Attribute(element, GameProtocolTable.DataFileSourceAttribute),
            mode = CommonUtil.ParseInt(Attribute(element, GameProtocolTable.DataFileModeAttribute)),
        };
    }

    static string Attribute(XmlElement element, string name) { return element.HasAttribute(name) ? element.GetAttribute(name) : null; }

    // Entries for every source or for the configured one; comments and text are skipped.
    IEnumerable<LoadTask> Entries(string text)
    {
        string configured = DeviceService.GetChannel();
        foreach (XmlNode node in XmlUtil.LoadXmlNodes(text))
        {
            var element = node as XmlElement;
            if (element == null)
                continue;
            LoadTask task = ParseEntry(element);
            if (task.source == GameProtocolTable.DataFileEverySource || task.source == configured)
                yield return task;
        }
    }

    public void LoadIndex(string path, string name, object listener)
    {
        var task = new LoadTask(path, 0) { name = name, kind = ResourceKind.Text };
        task.AddCallback(OnIndexLoaded);
        task.AddListener(listener);
        GameUtil.StartTask(task);
    }

    void OnIndexLoaded(LoadTask index)
    {
        if (!string.IsNullOrEmpty(index.WwwError) || !string.IsNullOrEmpty(index.errorText))
            return;
        ParseIndex(index.Text);
        pending = indexById.Count;
        object listener = index.CurrentListener;
        foreach (LoadTask entry in new List<LoadTask>(indexById.Values))
        {
            entry.AddListener(listener);
            entry.AddCallback(OnIndexFileLoaded);
            GameUtil.BeginTask(entry);
        }
    }

    public void ParseIndex(string text)
    {
        foreach (LoadTask entry in Entries(text))
        {
            indexById[entry.id ?? ""] = entry;
            if (entry.path != null)
                indexByPath[entry.path] = entry;
        }
    }

    void OnIndexFileLoaded(LoadTask file)
    {
        pending--;
        bool listed = file.mode == 2 || file.mode == 3;
        if (listed && file.CheckFinished())
        {
            if (file.mode == 2)
            {
                mode2Version = file.version;
                ParseMode2List(file.Text);
            }
            else
            {
                mode3Version = file.version;
                ParseMode3List(file.Text);
            }
        }
        if (!listed || file.CheckFinished())
            owner.DispatchEvent(DvEventType.LoadCached, file);
        if (pending <= 0)
            owner.DispatchEvent(DvEventType.LoadDone, file);
    }

    public void ParseMode2List(string text)
    {
        foreach (LoadTask entry in Entries(text))
            if (entry.path != null)
                mode2ByPath[entry.path] = entry;
    }

    public void ParseMode3List(string text)
    {
        foreach (LoadTask entry in Entries(text))
        {
            if (entry.path == null)
                continue;
            mode3ByPath[entry.path] = entry;
            mode3List.Add(entry);
        }
    }

    public bool IsMode2ListCurrent() { return GameUtil.GetPrefInt(GameProtocolTable.DataFileMode2VersionPref) == mode2Version; }
    public bool IsMode3ListCurrent() { return GameUtil.GetPrefInt(GameProtocolTable.DataFileMode3VersionPref) == mode3Version; }

    public void DownloadMode2List(object listener)
    {
        if (mode2ByPath.Count == 0 || IsMode2ListCurrent())
        {
            var empty = new LoadTask();
            empty.AddListener(listener);
            owner.DispatchEvent(DvEventType.LoadProgress, new object[] { empty, mode2ByPath.Count, mode2ByPath.Count });
            return;
        }
        mode2Done = 0;
        mode2Failed = 0;
        foreach (LoadTask entry in new List<LoadTask>(mode2ByPath.Values))
        {
            entry.AddListener(listener);
            if (entry.mode == 1 && ExistsOnDevice(entry))
            {
                OnMode2FileLoaded(entry);
            }
            else
            {
                entry.AddCallback(OnMode2FileLoaded);
                GameUtil.BeginTask(entry);
            }
        }
    }

    static bool ExistsOnDevice(LoadTask entry)
    {
        string local = entry.GetUrl();
        return local != null && LocalStoreBase.IsInsideContentFolder(local) && File.Exists(local);
    }

    void OnMode2FileLoaded(LoadTask file)
    {
        mode2Done++;
        object loaded = file.GetResult();
        LogUtil.Log(Mode2Line, file.path, ResultMiddle, file.errorText);
        if (!string.IsNullOrEmpty(file.errorText))
            mode2Failed++;
        if (loaded != null && file.mode != 1)
            GameUtil.CacheResource(file.path, loaded);
        SaveMode2VersionIfDone();
        owner.DispatchEvent(DvEventType.LoadProgress, new object[] { file, mode2Done, mode2ByPath.Count });
    }

    // A run with a failed file keeps the old version, so that its list is fetched again.
    void SaveMode2VersionIfDone()
    {
        if (mode2Done >= mode2ByPath.Count && mode2Failed == 0)
            GameUtil.SetPrefInt(GameProtocolTable.DataFileMode2VersionPref, mode2Version);
    }

    public void DownloadMode3List() { DownloadMode3List(null); }

    public void DownloadMode3List(object listener)
    {
        if (mode3List.Count == 0 || IsMode3ListCurrent())
        {
            GameUtil.SetPrefInt(GameProtocolTable.DataFileMode3VersionPref, mode3Version);
            return;
        }
        for (int i = 0; i < mode3List.Count; i++)
        {
            LoadTask entry = mode3List[i];
            if (ExistsOnDevice(entry))
            {
                mode3Done++;
                if (mode3Done == mode3List.Count)
                    GameUtil.SetPrefInt(GameProtocolTable.DataFileMode3VersionPref, mode3Version);
            }
            else
            {
                entry.AddListener(listener);
                entry.AddCallback(OnMode3FileLoaded);
                GameUtil.BeginTask(entry);
            }
        }
    }

    void OnMode3FileLoaded(LoadTask file)
    {
        LogUtil.Log(Mode3Line, file.path, ResultMiddle, file.errorText);
        if (!file.CheckFinished())
            return;
        mode3Done++;
        if (mode3Done == mode3List.Count)
            GameUtil.SetPrefInt(GameProtocolTable.DataFileMode3VersionPref, mode3Version);
        object loaded = file.GetResult();
        if (loaded != null && file.mode != 1)
            GameUtil.CacheResource(file.path, loaded);
    }

    public LoadTask GetTask(string path)
    {
        if (path == null)
            return null;
        LoadTask task;
        if (mode2ByPath.TryGetValue(path, out task) || indexByPath.TryGetValue(path, out task) || mode3ByPath.TryGetValue(path, out task))
            return task;
        return null;
    }

    public void AddTask(LoadTask task) { mode3ByPath[task.path] = task; }
}
