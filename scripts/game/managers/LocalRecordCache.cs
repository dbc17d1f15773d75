// The records restored from the local stores, in their least form: a reload drops
// them so that they are read again.
using System.Collections;

public class LocalRecordCache
{
    static LocalRecordCache instance;

    public readonly Hashtable Records = new Hashtable();
    public int ReloadCount;

    public static LocalRecordCache Instance
    {
        get
        {
            if (instance == null)
                instance = new LocalRecordCache();
            return instance;
        }
    }

    // The reply's record table kept under the record's key, on the main thread
    // where the cache is read.
    public void StoreFromReply(RecordCacheDto record)
    {
        if (record == null || record.recordKey == null)
            return;
        var table = record.Param.GetResult<Hashtable>(GameProtocolTable.CachedRecordKey);
        if (table == null)
            return;
        string key = record.recordKey;
        AppManager app = AppContext.GetManager();
        if (app == null)
            Records[key] = table;
        else
            app.RunOnMainThread(delegate { Records[key] = table; }, null);
    }

    // A pushed record, kept under the key it names, on the main thread.
    public void StoreRecord(Hashtable table)
    {
        string key = table == null ? null : CommonUtil.GetValue<string>(table, GameProtocolTable.CachedRecordNameKey);
        if (string.IsNullOrEmpty(key))
            return;
        AppManager app = AppContext.GetManager();
        if (app == null)
            Records[key] = table;
        else
            app.RunOnMainThread(delegate { Records[key] = table; }, null);
    }

    // The reply's values laid over the cached record of the record's key.
    public void ApplyRecordReply(RecordCacheDto record)
    {
        if (record == null || record.recordKey == null)
            return;
        var cached = Records[record.recordKey] as Hashtable;
        var table = record.Param.GetResult<Hashtable>(GameProtocolTable.CachedRecordKey);
        if (cached == null || table == null)
            return;
        foreach (DictionaryEntry value in table)
            cached[value.Key] = value.Value;
    }

    public void Reload()
    {
        Records.Clear();
        ReloadCount++;
    }
}
