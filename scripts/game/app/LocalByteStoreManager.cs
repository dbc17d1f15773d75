// Named raw byte files (recorded and downloaded voice messages), kept like the
// key/value stores.
public class LocalByteStoreManager : LocalStoreRegistry<LocalByteStore>
{
    public static readonly int storeVersion = 1;

    static LocalByteStoreManager instance;

    public static LocalByteStoreManager Instance
    {
        get
        {
            if (instance == null)
                instance = new LocalByteStoreManager();
            return instance;
        }
    }

    public void RegisterStore(string name, string path) { RegisterStore(name, path, true); }

    public void RegisterStore(string name, string path, bool withVersion)
    {
        fileNames[name] = withVersion ? path + GameProtocolTable.VersionSeparator + storeVersion : path;
    }

    public void SetText(string name, string text)
    {
        LocalByteStore store = GetStore(name);
        if (store != null)
            store.SetText(text);
    }

    public void SetBytes(string name, byte[] bytes)
    {
        LocalByteStore store = GetStore(name);
        if (store != null)
            store.SetBytes(bytes);
    }

    public byte[] GetBytes(string name)
    {
        LocalByteStore store = GetStore(name);
        return store != null ? store.Bytes : null;
    }

    public void ClearStore(string name) { SetBytes(name, new byte[0]); }
}
