// One key/value store: a parameter object whose parameter table is the store's
// file, one JSON object in UTF-8 without a byte-order mark.
using System.Text;

public class LocalStore : LocalStoreBase
{
    const string LoadedLabel = "LocalStore: loaded ";
    const string SavedLabel = "LocalStore: saved ";

    ParamObject content;

    protected override void Load(byte[] bytes)
    {
        string text = Encoding.UTF8.GetString(bytes).TrimStart('\uFEFF');
        if (text.Length > 0)
        {
            LogUtil.Log(LoadedLabel, text);
            content = ParamObject.ParseToParams(text, false);
        }
        else
        {
            content = new ParamObject(false);
        }
    }

    public void Put(object key, object value)
    {
        if (content == null || !Writable)
            return;
        content.Put(key, value);
        Save();
    }

    public void Remove(object key)
    {
        if (content == null || !Writable)
            return;
        content.RemoveParam(key);
        Save();
    }

    public T Get<T>(object key) { return Get(key, default(T)); }

    public T Get<T>(object key, T defaultValue)
    {
        return content != null ? content.GetParam(key, defaultValue) : defaultValue;
    }

    public void Clear()
    {
        if (!Writable)
            return;
        content = new ParamObject(false);
        Save();
    }

    public void Save()
    {
        string text = content.ParamsToJson();
        LogUtil.Log(SavedLabel, text);
        SaveBytes(new UTF8Encoding(false).GetBytes(text));
    }
}
