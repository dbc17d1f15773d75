// One byte store: the file holds the bytes and nothing else.
using System.Text;

public class LocalByteStore : LocalStoreBase
{
    const string LoadedLabel = "LocalStore: loaded ";
    const string SavedLabel = "LocalStore: saved ";

    byte[] bytes;

    protected override void Load(byte[] loaded)
    {
        bytes = loaded;
        LogUtil.Log(LoadedLabel, loaded.Length);
    }

    public byte[] Bytes { get { return bytes; } }

    public string GetText() { return CommonUtil.BytesToString(bytes); }

    // The array is kept as it is, not copied.
    public void SetBytes(byte[] value)
    {
        if (!Writable)
            return;
        bytes = value ?? new byte[0];
        Save();
    }

    public void SetText(string text) { SetBytes(CommonUtil.StringToBytes(text ?? "")); }

    public void Save()
    {
        LogUtil.Log(SavedLabel, bytes.Length);
        SaveBytes(bytes);
    }
}
