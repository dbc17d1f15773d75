// The configuration table data the server hands out, by table name.
using System.Collections;
using System.Collections.Generic;

public class TableDataManager
{
    readonly Dictionary<string, ArrayList> tables = new Dictionary<string, ArrayList>();
    readonly object tablesLock = new object();

    public static TableDataManager Instance { get { return ManagerSingleton<TableDataManager>.Instance; } }

    public void ApplyTable(TableDataDto record)
    {
        if (record == null)
            return;
        string name = record.Param.GetResult<string>(GameProtocolTable.TableDataNameKey);
        ArrayList rows = record.Param.GetResult<ArrayList>(GameProtocolTable.TableDataRowsKey);
        if (name == null || rows == null)
            return;
        lock (tablesLock)
            tables[name] = new ArrayList(rows);
    }

    public ArrayList GetTable(string name)
    {
        lock (tablesLock)
        {
            ArrayList rows;
            return name != null && tables.TryGetValue(name, out rows) ? rows : null;
        }
    }

    public void Clear()
    {
        lock (tablesLock)
            tables.Clear();
    }
}
