// The game's named key/value stores, each a JSON file registered under a name.
// Every change rewrites the whole file.
public class LocalStoreManager : LocalStoreRegistry<LocalStore>
{
    public static readonly int storeVersion = 1;

    static LocalStoreManager instance;

    public static LocalStoreManager Instance
    {
        get
        {
            if (instance == null)
                instance = new LocalStoreManager();
            return instance;
        }
    }

    // The version goes after the whole path, extension included. An open store of
    // the name keeps its old file.
    public void RegisterStore(string name, string path)
    {
        fileNames[name] = path + GameProtocolTable.VersionSeparator + storeVersion;
    }

    // A null value removes the key.
    public void SetValue(string name, object key, object value)
    {
        LocalStore store = GetStore(name);
        if (store == null)
            return;
        if (value == null)
            store.Remove(key);
        else
            store.Put(key, value);
    }

    public T GetValue<T>(string name, object key) { return GetValue(name, key, default(T)); }

    public T GetValue<T>(string name, object key, T defaultValue)
    {
        LocalStore store = GetStore(name);
        return store != null ? store.Get(key, defaultValue) : defaultValue;
    }

    public void ClearStore(string name)
    {
        LocalStore store = GetStore(name);
        if (store != null)
            store.Clear();
    }
}
