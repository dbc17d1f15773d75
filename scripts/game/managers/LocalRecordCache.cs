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

    public void Reload()
    {
        Records.Clear();
        ReloadCount++;
    }
}
