// What the two kinds of local store share: the file inside the content folder,
// read once when the store opens and replaced whole on every save. A save writes
// a temporary file beside the store and renames it over the store, so the file
// always holds one complete save, also when the process dies while saving.
using System;
using System.IO;
using NorvaEngine;

public abstract class LocalStoreBase
{
    const string OpenLabel = "LocalStore: opening ";
    const string OutsideFolder = "LocalStore: not opened, the path leaves the content folder: ";
    const string TemporarySuffix = ".saving";

    static string contentFolder;

    protected string filePath;
    protected bool isOpen;
    bool closed;

    // The folder every store file must lie in: the persistent data folder unless set.
    public static string ContentFolder
    {
        get
        {
            if (contentFolder == null)
                contentFolder = Application.persistentDataPath;
            return contentFolder;
        }
        set { contentFolder = value; }
    }

    public string FilePath { get { return filePath; } }
    public bool IsOpen { get { return isOpen; } }

    // Writes go to an open store only; a closed one leaves its file alone.
    protected bool Writable { get { return isOpen && !closed; } }

    public bool Open(string path)
    {
        LogUtil.Log(OpenLabel, path);
        filePath = path;
        byte[] bytes = ReadStoreFile(path);
        if (bytes == null)
            return false;
        Load(bytes);
        isOpen = true;
        return true;
    }

    public virtual void Close() { closed = true; }

    protected abstract void Load(byte[] bytes);

    protected void SaveBytes(byte[] bytes)
    {
        string temporary = filePath + TemporarySuffix;
        using (var file = new FileStream(temporary, FileMode.Create, FileAccess.Write))
        {
            file.Write(bytes, 0, bytes.Length);
            file.Flush(true);
        }
        if (File.Exists(filePath))
            File.Replace(temporary, filePath, null);
        else
            File.Move(temporary, filePath);
    }

    // The file's bytes (none for a file not yet saved), its folders created when
    // missing; null for a path without a folder or outside the content folder. The
    // file itself appears with the first save, so it never exists half written.
    static byte[] ReadStoreFile(string path)
    {
        int slash = path.LastIndexOf('/');
        if (slash < 0)
            return null;
        if (!IsInsideContentFolder(path))
        {
            LogUtil.LogWarning(OutsideFolder, path);
            return null;
        }
        Directory.CreateDirectory(path.Substring(0, slash));
        if (!File.Exists(path))
            return new byte[0];
        using (var file = new FileStream(path, FileMode.Open, FileAccess.Read))
        {
            var bytes = new byte[checked((int)file.Length)];
            int read = 0;
            while (read < bytes.Length)
            {
                int n = file.Read(bytes, read, bytes.Length - read);
                if (n <= 0)
                    break;
                read += n;
            }
            if (read < bytes.Length)
                Array.Resize(ref bytes, read);
            return bytes;
        }
    }

    // Whether the path, once resolved, lies inside the content folder.
    public static bool IsInsideContentFolder(string path)
    {
        string folder = ContentFolder;
        if (string.IsNullOrEmpty(folder) || string.IsNullOrEmpty(path))
            return false;
        string root = Path.GetFullPath(folder).TrimEnd('/') + "/";
        return Path.GetFullPath(path).StartsWith(root, StringComparison.Ordinal);
    }
}
