// Text held as raw bytes (a text asset's, a file's), read forward line by
// line, as key = value pairs, or as comma-separated rows with quoted fields.
// Each line is decoded from UTF-8 on its own; a byte-order mark stays as the
// first character of the first line.
using System.Collections.Generic;
using System.IO;
using System.Text;
using NorvaEngine;

public class UIByteReader
{
    byte[] bytes;
    int offset;

    // Every reader's rows: a caller takes what it needs before the next row is read.
    static readonly GrowList<string> row = new GrowList<string>();
    static readonly char[] equalsSign = { '=' };

    public UIByteReader(byte[] bytes) { this.bytes = bytes; }

    public UIByteReader(TextAsset asset) { bytes = asset.bytes; }

    // A file that cannot be opened raises to the caller.
    public static UIByteReader OpenFile(string path)
    {
        using (FileStream stream = new FileStream(path, FileMode.Open, FileAccess.Read, FileShare.Read))
        {
            int length = (int)stream.Seek(0, SeekOrigin.End);
            stream.Seek(0, SeekOrigin.Begin);
            byte[] data = new byte[length];
            int read = 0;
            while (read < length)
            {
                int n = stream.Read(data, read, length - read);
                if (n <= 0)
                    break;
                read += n;
            }
            return new UIByteReader(data);
        }
    }

    public bool CanRead() { return bytes != null && offset < bytes.Length; }

    public string ReadLine() { return ReadLine(true); }

    // A line ends at one line feed or carriage return, so a CR LF pair leaves
    // the LF to the next call; skipping passes over every byte below 32 first.
    public string ReadLine(bool skipEmptyLines)
    {
        int end = bytes != null ? bytes.Length : 0;
        if (skipEmptyLines)
            while (offset < end && bytes[offset] < 32)
                ++offset;
        if (offset >= end)
        {
            offset = end;
            return null;
        }
        int stop = offset;
        while (stop < end && bytes[stop] != 10 && bytes[stop] != 13)
            ++stop;
        string line = Encoding.UTF8.GetString(bytes, offset, stop - offset);
        offset = stop + 1;
        return line;
    }

    public Dictionary<string, string> ReadDictionary()
    {
        Dictionary<string, string> map = new Dictionary<string, string>();
        while (CanRead())
        {
            string line = ReadLine(true);
            if (line == null)
                break;
            if (line.StartsWith(UIKitTexts.CommentPrefix, System.StringComparison.Ordinal))
                continue;
            string[] parts = line.Split(equalsSign, 2, System.StringSplitOptions.RemoveEmptyEntries);
            if (parts.Length != 2)
                continue;
            map[parts[0].Trim()] = parts[1].Trim().Replace(UIKitTexts.LineBreakEscape, UIKitTexts.LineBreak);
        }
        return map;
    }

    // One row of cells; a quoted cell may hold commas, doubled quotes and line
    // breaks. None when the data ran out, also inside a quoted cell.
    public GrowList<string> ReadCsvRow()
    {
        row.Empty();
        string line = "";
        bool inQuotes = false;
        int start = 0;
        while (CanRead())
        {
            int scanFrom;
            if (!inQuotes)
            {
                line = ReadLine(true);
                if (line == null)
                    return null;
                line = line.Replace(UIKitTexts.LineBreakEscape, UIKitTexts.LineBreak);
                start = 0;
                scanFrom = 0;
            }
            else
            {
                // A quoted cell's CR LF is one line break, not a line and an empty one.
                if (offset > 0 && offset < bytes.Length && bytes[offset - 1] == 13 && bytes[offset] == 10)
                    ++offset;
                string next = ReadLine(false);
                if (next == null)
                    return null;
                line = line + UIKitTexts.LineBreak + next.Replace(UIKitTexts.LineBreakEscape, UIKitTexts.LineBreak);
                scanFrom = start;
            }
            int length = line.Length;
            for (int i = scanFrom; i < length; ++i)
            {
                char c = line[i];
                if (c == ',')
                {
                    if (!inQuotes)
                    {
                        row.Append(line.Substring(start, i - start));
                        start = i + 1;
                    }
                }
                else if (c == '"')
                {
                    if (!inQuotes)
                    {
                        start = i + 1;
                        inQuotes = true;
                    }
                    else if (i + 1 >= length)
                    {
                        row.Append(Unquoted(line, start, i));
                        return row;
                    }
                    else if (line[i + 1] == '"')
                        ++i;
                    else
                    {
                        row.Append(Unquoted(line, start, i));
                        inQuotes = false;
                        if (line[i + 1] == ',')
                        {
                            ++i;
                            start = i + 1;
                        }
                    }
                }
            }
            if (start >= length)
                return row;
            if (inQuotes)
                continue;
            row.Append(line.Substring(start));
            return row;
        }
        return null;
    }

    static string Unquoted(string line, int start, int end) { return line.Substring(start, end - start).Replace("\"\"", "\""); }
}
