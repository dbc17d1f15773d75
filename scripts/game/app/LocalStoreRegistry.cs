// Named stores of one kind: registered with a file path, opened on first use and
// kept open until removed or all are closed.
using System.Collections.Generic;

public abstract class LocalStoreRegistry<TStore> where TStore : LocalStoreBase, new()
{
    protected readonly Dictionary<string, TStore> stores = new Dictionary<string, TStore>();
    protected readonly Dictionary<string, string> fileNames = new Dictionary<string, string>();

    public string GetFileName(string name)
    {
        string path;
        return fileNames.TryGetValue(name, out path) ? path : null;
    }

    // Null for an unregistered name. A store that did not open is returned too but
    // not kept: it reads defaults, ignores writes, and the next lookup tries again.
    public TStore GetStore(string name)
    {
        string path;
        if (!fileNames.TryGetValue(name, out path))
            return null;
        TStore store;
        if (stores.TryGetValue(name, out store))
            return store;
        store = new TStore();
        if (store.Open(path))
            stores[name] = store;
        return store;
    }

    public void RemoveStore(string name)
    {
        if (!fileNames.Remove(name))
            return;
        TStore store;
        if (stores.TryGetValue(name, out store))
        {
            store.Close();
            stores.Remove(name);
        }
    }

    public void CloseAll()
    {
        foreach (TStore store in stores.Values)
            store.Close();
        fileNames.Clear();
        stores.Clear();
    }

    // The store stays listed and registered; later writes to it are refused.
    public void CloseStore(string name)
    {
        TStore store = GetStore(name);
        if (store != null)
            store.Close();
    }
}
