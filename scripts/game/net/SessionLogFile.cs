// Appends the engine's log messages to one file in the content folder. The file
// is started anew when a session opens it at 1 MiB or more. Lines come from any
// thread that logs, so opening, writing and flushing share one lock; secret
// request values are masked on the way in.
using System.IO;
using System.Text;

public static class SessionLogFile
{
    public const long SizeCap = 1048576;

    // The engine's log types that carry a label.
    const int ErrorType = 0;
    const int WarningType = 2;

    static readonly object writerLock = new object();
    static TextWriter writer;

    static SessionLogFile()
    {
        SecretMask.Register(GameProtocolTable.SecretKeys);
    }

    public static void Write(string folder, int level, object message)
    {
        string text = SecretMask.Apply(message != null ? message.ToString() : "");
        string prefix = CommonUtil.NowText();
        if (level == ErrorType)
            prefix += GameProtocolTable.SessionLogErrorLabel;
        else if (level == WarningType)
            prefix += GameProtocolTable.SessionLogWarningLabel;
        lock (writerLock)
        {
            Open(folder);
            writer.WriteLine(prefix + GameProtocolTable.SessionLogSeparator + text);
            writer.Flush();
        }
    }

    public static void Open(string folder)
    {
        lock (writerLock)
        {
            if (writer != null)
                return;
            Directory.CreateDirectory(folder);
            string path = Path.Combine(folder, GameProtocolTable.SessionLogFileName);
            bool append = File.Exists(path) && CommonUtil.FileLength(new FileInfo(path)) < SizeCap;
            writer = new StreamWriter(path, append, new UTF8Encoding(false));
        }
    }

    public static void Close()
    {
        lock (writerLock)
        {
            if (writer == null)
                return;
            writer.Close();
            writer = null;
        }
    }
}
