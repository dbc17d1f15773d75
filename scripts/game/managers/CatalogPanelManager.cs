// The catalogue panel's data in its least form: the last panel table of each
// kind of reply, and whether the last load failed.
using System.Collections;
using System.Collections.Generic;

public class CatalogPanelManager
{
    const string ProgressLine = "catalogue panel progress ";
    const int PanelProgressEvent = 56;

    readonly Dictionary<string, Hashtable> parts = new Dictionary<string, Hashtable>();

    public bool LastLoadFailed;

    public static CatalogPanelManager Instance { get { return ManagerSingleton<CatalogPanelManager>.Instance; } }

    public void ReportPanelProgress(ParamObject p)
    {
        LogUtil.Log(ProgressLine, p.ResultToJson());
        ProgressTracker.Instance.AddProgress(PanelProgressEvent, 1, true);
        TaskManager.Instance.ReportProgress(PanelProgressEvent, 1, 1, "", 0);
    }

    public void ApplyPanelList(ParamObject p) { Keep("list", p); }
    public void ApplyPanelEntry(ParamObject p) { Keep("entry", p); }
    public void ApplyPanelUpdate(ParamObject p) { Keep("update", p); }
    public void ApplyPanelSections(ParamObject p) { Keep("sections", p); }

    public void MarkFailed() { LastLoadFailed = true; }

    public Hashtable GetPart(string part)
    {
        lock (parts)
        {
            Hashtable table;
            return parts.TryGetValue(part, out table) ? table : null;
        }
    }

    public void Clear()
    {
        lock (parts)
            parts.Clear();
        LastLoadFailed = false;
    }

    void Keep(string part, ParamObject p)
    {
        var table = p.GetResult<Hashtable>(GameProtocolTable.CatalogPanelKey);
        if (table == null)
            return;
        lock (parts)
            parts[part] = table;
        LastLoadFailed = false;
    }
}
