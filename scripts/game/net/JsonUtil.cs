// The game's JSON: a lenient reader that turns text into tables, lists, texts
// and booleans (numbers stay the text they were written as), a writer whose
// output the reader reads back, and the conversion of multiplayer data objects
// into tables and lists. Commas may be missing or repeated; a malformed nested
// part becomes a null in its container. Stores and requests round-trip through
// it, so written escapes and integers come back unchanged.
using System;
using System.Collections;
using System.Globalization;
using System.Text;
using Mpx.Entities.Data;
using NorvaEngine;

public class JsonUtil
{
    public static readonly JsonUtil Instance;

    // Nesting deeper than this fails the whole text: outside input never decides
    // how deep the reader recurses.
    public const int MaxDepth = 512;

    const string DecodeFailed = "JsonUtil: cannot decode \"";
    const string DecodeFailedMiddle = "\": ";
    const string NullKeyword = "null";
    const string EntrySeparator = ", ";
    const char NameSeparator = ':';

    string lastText = "";
    int errorIndex = -1;

    static JsonUtil()
    {
        Instance = new JsonUtil();
        // Every JSON text of the game passes here first: from now on logs mask the secret keys.
        SecretMask.Register(GameProtocolTable.SecretKeys);
    }

    public string LastText { get { return lastText; } }
    public int ErrorIndex { get { return errorIndex; } }

    public static object Decode(string text)
    {
        if (CommonUtil.IsNullOrEmpty(text))
            return null;
        string trimmed = null;
        try
        {
            trimmed = text.Trim();
            Instance.lastText = trimmed;
            if (trimmed.Length == 0)
                return null;
            var reader = new Reader(trimmed);
            bool success = true;
            object value = reader.ReadValue(ref success);
            Instance.errorIndex = success ? -1 : reader.Index;
            return value;
        }
        catch (Exception e)
        {
            Debug.LogWarning(SecretMask.Apply(DecodeFailed + trimmed + DecodeFailedMiddle + e.Message + e.StackTrace));
            return null;
        }
    }

    public static bool DecodeSucceeded() { return Instance.errorIndex == -1; }
    public static int GetErrorIndex() { return Instance.errorIndex; }

    public static string GetErrorContext()
    {
        int at = Instance.errorIndex;
        if (at == -1)
            return "";
        string text = Instance.lastText;
        int from = Math.Max(at - 5, 0);
        int to = Math.Min(at + 15, text.Length - 1);
        return to < from ? "" : text.Substring(from, to - from + 1);
    }

    public static string ToJson(object value)
    {
        var builder = new StringBuilder(2000);
        return WriteValue(value, builder) ? builder.ToString() : null;
    }

    public static bool WriteContainer(object value, StringBuilder builder)
    {
        var table = value as Hashtable;
        if (table != null)
            return WriteObject(table, builder);
        var list = value as IList;
        if (value is ArrayList || value is Array)
            return WriteArray(list, builder);
        return false;
    }

    public static void MpObjectToTable(Hashtable target, IMpDataObject data)
    {
        if (data == null)
            return;
        foreach (string key in data.GetKeys())
            target[key] = Converted(data.GetData(key));
    }

    public static int MpArrayToList(IList target, IMpDataArray data)
    {
        int count = data.Size();
        for (int i = 0; i < count; i++)
            target.Add(Converted(data.GetWrappedElementAt(i)));
        return count;
    }

    public static string MpObjectToJson(IMpDataObject data)
    {
        var table = new Hashtable();
        MpObjectToTable(table, data);
        return ToJson(table);
    }

    static object Converted(MpDataWrapper wrapper)
    {
        if (wrapper.Type == (int)MpDataType.MpObject)
        {
            var table = new Hashtable();
            MpObjectToTable(table, (IMpDataObject)wrapper.Data);
            return table;
        }
        if (wrapper.Type == (int)MpDataType.MpArray)
        {
            var list = new ArrayList();
            MpArrayToList(list, (IMpDataArray)wrapper.Data);
            return list;
        }
        return wrapper.Data;
    }

    // Writing.

    static bool WriteValue(object value, StringBuilder builder)
    {
        if (value == null)
        {
            builder.Append(NullKeyword);
            return true;
        }
        var text = value as string;
        if (text != null)
        {
            WriteString(text, builder);
            return true;
        }
        var array = value as Array;
        if (array != null || value is ArrayList)
        {
            // A many-dimensional array is written as the list of all its elements.
            WriteArray(array != null && array.Rank != 1 ? AllElements(array) : (IList)value, builder);
            return true;
        }
        var table = value as Hashtable;
        if (table != null)
        {
            WriteObject(table, builder);
            return true;
        }
        switch (Type.GetTypeCode(value.GetType()))
        {
            case TypeCode.Char:
                WriteString(value.ToString(), builder);
                break;
            case TypeCode.Boolean:
                builder.Append((bool)value ? GameProtocolTable.TrueText : GameProtocolTable.FalseText);
                break;
            // Integers keep every digit and floating-point numbers their exact value:
            // stores read back what they wrote.
            case TypeCode.SByte:
            case TypeCode.Byte:
            case TypeCode.Int16:
            case TypeCode.UInt16:
            case TypeCode.Int32:
            case TypeCode.UInt32:
            case TypeCode.Int64:
            case TypeCode.UInt64:
            case TypeCode.Decimal:
                builder.Append(((IFormattable)value).ToString(null, CultureInfo.InvariantCulture));
                break;
            case TypeCode.Single:
                builder.Append(((float)value).ToString("R", CultureInfo.InvariantCulture));
                break;
            case TypeCode.Double:
                builder.Append(((double)value).ToString("R", CultureInfo.InvariantCulture));
                break;
            default:
                builder.Append(value.ToString());
                break;
        }
        return true;
    }

    static ArrayList AllElements(Array array)
    {
        var list = new ArrayList(array.Length);
        foreach (object element in array)
            list.Add(element);
        return list;
    }

    static bool WriteObject(Hashtable table, StringBuilder builder)
    {
        builder.Append('{');
        bool first = true;
        foreach (DictionaryEntry entry in table)
        {
            if (!first)
                builder.Append(EntrySeparator);
            first = false;
            WriteString(entry.Key.ToString(), builder);
            builder.Append(NameSeparator);
            if (!WriteValue(entry.Value, builder))
                return false;
        }
        builder.Append('}');
        return true;
    }

    static bool WriteArray(IList list, StringBuilder builder)
    {
        builder.Append('[');
        for (int i = 0; i < list.Count; i++)
        {
            if (i > 0)
                builder.Append(EntrySeparator);
            if (!WriteValue(list[i], builder))
                return false;
        }
        builder.Append(']');
        return true;
    }

    const string HexDigits = "0123456789abcdef";

    static void WriteString(string text, StringBuilder builder)
    {
        builder.Append('"');
        int plain = 0;
        for (int i = 0; i < text.Length; i++)
        {
            char c = text[i];
            if (c >= ' ' && c <= '~' && c != '"' && c != '\\')
                continue;
            builder.Append(text, plain, i - plain);
            plain = i + 1;
            switch (c)
            {
                case '"': builder.Append("\\\""); break;
                case '\\': builder.Append("\\\\"); break;
                case '\b': builder.Append("\\b"); break;
                case '\f': builder.Append("\\f"); break;
                case '\n': builder.Append("\\n"); break;
                case '\r': builder.Append("\\r"); break;
                case '\t': builder.Append("\\t"); break;
                default:
                    builder.Append("\\u").Append(HexDigits[c >> 12]).Append(HexDigits[c >> 8 & 0xF])
                        .Append(HexDigits[c >> 4 & 0xF]).Append(HexDigits[c & 0xF]);
                    break;
            }
        }
        builder.Append(text, plain, text.Length - plain);
        builder.Append('"');
    }

    // Reading: recursive descent over a copy of the text, one token of look-ahead.
    sealed class Reader
    {
        enum Token
        {
            None = 0,
            ObjectOpen = 1,
            ObjectClose = 2,
            ArrayOpen = 3,
            ArrayClose = 4,
            Colon = 5,
            Comma = 6,
            String = 7,
            Number = 8,
            True = 9,
            False = 10,
            Null = 11,
        }

        static readonly object BoxedTrue = true;
        static readonly object BoxedFalse = false;

        readonly char[] json;
        int index;
        int depth;
        bool tooDeep;
        StringBuilder scratch;

        public Reader(string text)
        {
            json = text.ToCharArray();
        }

        public int Index { get { return index; } }

        public object ReadValue(ref bool success)
        {
            switch (PeekToken())
            {
                case Token.String:
                    return ReadString();
                case Token.Number:
                    return ReadNumber();
                case Token.ObjectOpen:
                    return ReadObject();
                case Token.ArrayOpen:
                    return ReadArray();
                case Token.True:
                    NextToken();
                    return BoxedTrue;
                case Token.False:
                    NextToken();
                    return BoxedFalse;
                case Token.Null:
                    NextToken();
                    return null;
                default:
                    success = false;
                    return null;
            }
        }

        object ReadObject()
        {
            NextToken();
            return Leave(Enter() ? ReadMembers() : null);
        }

        object ReadArray()
        {
            NextToken();
            return Leave(Enter() ? ReadElements() : null);
        }

        // One level deeper: false once the text nests deeper than allowed, after
        // which every container gives null.
        bool Enter()
        {
            if (++depth > MaxDepth)
                tooDeep = true;
            return !tooDeep;
        }

        object Leave(object container)
        {
            depth--;
            return tooDeep ? null : container;
        }

        Hashtable ReadMembers()
        {
            var table = new Hashtable();
            while (true)
            {
                switch (PeekToken())
                {
                    case Token.None:
                        return null;
                    case Token.Comma:
                        NextToken();
                        break;
                    case Token.ObjectClose:
                        NextToken();
                        return table;
                    default:
                        string name = ReadString();
                        if (name == null || NextToken() != Token.Colon)
                            return null;
                        bool success = true;
                        object value = ReadValue(ref success);
                        if (!success || tooDeep)
                            return null;
                        table[name] = value;
                        break;
                }
            }
        }

        ArrayList ReadElements()
        {
            var list = new ArrayList();
            while (true)
            {
                switch (PeekToken())
                {
                    case Token.None:
                        return null;
                    case Token.Comma:
                        NextToken();
                        break;
                    case Token.ArrayClose:
                        NextToken();
                        return list;
                    default:
                        bool success = true;
                        object value = ReadValue(ref success);
                        if (!success || tooDeep)
                            return null;
                        list.Add(value);
                        break;
                }
            }
        }

        // Steps over the opening quote and reads to the matching one; null for a
        // string the text ends in, or a \u escape without four hexadecimal digits.
        string ReadString()
        {
            SkipWhiteSpace();
            if (index >= json.Length)
                return null;
            char quote = json[index++] == '\'' ? '\'' : '"';
            int start = index;
            while (index < json.Length)
            {
                char c = json[index];
                if (c == quote)
                {
                    index++;
                    return new string(json, start, index - 1 - start);
                }
                if (c == '\\')
                    break;
                index++;
            }
            if (index >= json.Length)
                return null;
            if (scratch == null)
                scratch = new StringBuilder();
            scratch.Length = 0;
            scratch.Append(json, start, index - start);
            while (index < json.Length)
            {
                char c = json[index++];
                if (c == quote)
                    return scratch.ToString();
                if (c != '\\')
                {
                    scratch.Append(c);
                    continue;
                }
                if (index >= json.Length)
                    return null;
                char escaped = json[index++];
                switch (escaped)
                {
                    case '"':
                    case '\\':
                    case '/':
                        scratch.Append(escaped);
                        break;
                    case 'b': scratch.Append('\b'); break;
                    case 'f': scratch.Append('\f'); break;
                    case 'n': scratch.Append('\n'); break;
                    case 'r': scratch.Append('\r'); break;
                    case 't': scratch.Append('\t'); break;
                    case 'u':
                        if (json.Length - index < 4)
                            return null;
                        int code = 0;
                        for (int i = 0; i < 4; i++)
                        {
                            int digit = HexValue(json[index++]);
                            if (digit < 0)
                                return null;
                            code = code << 4 | digit;
                        }
                        scratch.Append((char)code);
                        break;
                    default:
                        break;
                }
            }
            return null;
        }

        static int HexValue(char c)
        {
            if (c >= '0' && c <= '9')
                return c - '0';
            if (c >= 'a' && c <= 'f')
                return c - 'a' + 10;
            if (c >= 'A' && c <= 'F')
                return c - 'A' + 10;
            return -1;
        }

        // The run of number characters as it stands; not checked further.
        string ReadNumber()
        {
            SkipWhiteSpace();
            int start = index;
            while (index < json.Length && IsNumberChar(json[index]))
                index++;
            return new string(json, start, index - start);
        }

        static bool IsNumberChar(char c)
        {
            return c >= '0' && c <= '9' || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
        }

        static bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

        void SkipWhiteSpace()
        {
            while (index < json.Length && IsWhiteSpace(json[index]))
                index++;
        }

        Token PeekToken()
        {
            int saved = index;
            Token token = NextToken();
            index = saved;
            return token;
        }

        Token NextToken()
        {
            SkipWhiteSpace();
            if (index >= json.Length)
                return Token.None;
            char c = json[index++];
            switch (c)
            {
                case '{': return Token.ObjectOpen;
                case '}': return Token.ObjectClose;
                case '[': return Token.ArrayOpen;
                case ']': return Token.ArrayClose;
                case ',': return Token.Comma;
                case ':': return Token.Colon;
                case '"':
                case '\'':
                    return Token.String;
            }
            if (c == '-' || c >= '0' && c <= '9')
                return Token.Number;
            index--;
            int left = json.Length - index;
            if (left >= 5 && Matches("false"))
            {
                index += 5;
                return Token.False;
            }
            if (left >= 4 && Matches("true"))
            {
                index += 4;
                return Token.True;
            }
            if (left >= 4 && Matches("null"))
            {
                index += 4;
                return Token.Null;
            }
            return Token.None;
        }

        bool Matches(string keyword)
        {
            for (int i = 0; i < keyword.Length; i++)
                if (json[index + i] != keyword[i])
                    return false;
            return true;
        }
    }
}
