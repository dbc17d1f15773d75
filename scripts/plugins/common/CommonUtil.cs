// Everyday conversions of both script modules. Text from servers and
// configuration is parsed leniently: null or empty text is the absence of a value,
// and most parse failures are reported and give 0 or the input back. Where a helper
// lets the platform's failure through, callers rely on that difference.
using System;
using System.Collections;
using System.Globalization;
using System.IO;
using System.Security.Cryptography;
using System.Text;
using System.Text.RegularExpressions;
using NorvaEngine;

public static class CommonUtil
{
    // The marker a true value has in request and store texts (the text boolean true becomes).
    public const string TrueMarker = "1";
    public const string VectorOpen = "(";
    public const string VectorClose = ")";
    // Between a key and its value, and after each pair, in joined request texts.
    public const string InnerSeparator = "_";
    public const string OuterSeparator = ",";

    const string SameDayFormat = "HH:mm:ss";
    const string OtherDayFormat = "yyyy-MM-dd HH:mm";
    const string IntFormat = "D";
    const string FloatFormat = "0.##";
    const string DigestByteFormat = "x2";
    const string EscapeSeparatorPattern = @"\\u";
    const string EscapeMatchPattern = @"\\u([0-9a-f]{2})([0-9a-f]{2})";
    // Account names: letters, digits and underscores only.
    const string FirstPattern = "^[A-Za-z0-9_]+$";
    // Mobile numbers: eleven digits starting with 1 and a network digit.
    const string SecondPattern = @"^1[3-9]\d{9}$";
    // Characters that names must not hold.
    const string NamePattern = "[\\s'\"<>]";

    const string IntParseFailed = "CommonUtil: cannot read an integer from \"";
    const string FloatParseFailed = "CommonUtil: cannot read a number from \"";
    const string ULongParseFailed = "CommonUtil: cannot read an unsigned integer";
    const string ParseFailedMiddle = "\": ";
    const string Base64Failed = "CommonUtil: not Base64: ";
    const string ValueFailed = "CommonUtil: cannot convert a table value: ";
    const string ValueFailedMiddle = "; stored value: ";
    const string NotATable = "CommonUtil: the stored value is not a table: ";
    const string NotAList = "CommonUtil: the stored value is not a list: ";
    const string FileDigestFailed = "CommonUtil: cannot digest the file: ";
    const string ShortKey = "CommonUtil: the cipher key needs at least 8 characters";

    static readonly System.Random random;
    static readonly byte[] desIv;

    // The local clock of the date helpers; tests step it.
    public static Func<DateTime> LocalClock = () => DateTime.Now;

    static CommonUtil()
    {
        random = new System.Random();
        desIv = new byte[] { 0x4E, 0x6F, 0x72, 0x76, 0x61, 0x21, 0x49, 0x56 };
    }

    // Text tests and parsing.

    public static bool IsNullOrEmpty(string text) { return text == null || text.Length == 0; }

    public static int ParseInt(string text) { return Lenient(text, int.Parse, IntParseFailed, true); }
    public static uint ParseUInt(string text) { return Lenient(text, uint.Parse, IntParseFailed, true); }
    public static ulong ParseULong(string text) { return Lenient(text, ulong.Parse, ULongParseFailed, false); }
    public static float ParseFloat(string text) { return Lenient(text, float.Parse, FloatParseFailed, true); }

    // The platform's parse of a text, 0 for null or empty text and, reported, for
    // a text it refuses.
    static T Lenient<T>(string text, Func<string, T> parse, string failure, bool reportText)
    {
        if (IsNullOrEmpty(text))
            return default(T);
        try
        {
            return parse(text);
        }
        catch (Exception e)
        {
            LogUtil.LogError(failure, reportText ? text : null, ParseFailedMiddle, e.Message);
            return default(T);
        }
    }

    // These two let a bad text fail the caller.
    public static int ParseHexInt(string text) { return IsNullOrEmpty(text) ? 0 : int.Parse(text, NumberStyles.HexNumber); }
    public static long ParseLong(string text) { return IsNullOrEmpty(text) ? 0 : long.Parse(text); }

    public static bool IsTrueText(string text) { return text == TrueMarker; }

    public static Vector2 ParseVector2(string text)
    {
        string[] pieces = VectorPieces(text);
        if (pieces == null || pieces.Length != 2)
            return new Vector2(0f, 0f);
        return new Vector2(ParseFloat(pieces[0]), ParseFloat(pieces[1]));
    }

    public static Vector3 ParseVector3(string text)
    {
        string[] pieces = VectorPieces(text);
        if (pieces == null || pieces.Length != 3)
            return Vector3.zero;
        return new Vector3(ParseFloat(pieces[0]), ParseFloat(pieces[1]), ParseFloat(pieces[2]));
    }

    // The text without its vector delimiters, split at commas; null for no text.
    static string[] VectorPieces(string text)
    {
        if (IsNullOrEmpty(text))
            return null;
        return text.Replace(VectorOpen, "").Replace(VectorClose, "").Split(',');
    }

    public static string[] SplitString(string text, char separator)
    {
        if (text == null)
            return null;
        if (text.Length == 0)
            return new string[0];
        return text.Split(separator);
    }

    public static bool EqualsIgnoreCase(string a, string b)
    {
        if (a == null || b == null)
            return false;
        return a.ToLower() == b.ToLower();
    }

    public static bool ContainsLatinLetter(string text)
    {
        foreach (char c in text.ToLower())
            if (c >= 'a' && c <= 'z')
                return true;
        return false;
    }

    public static string StripSixPerEmSpaces(string text) { return text.Replace("\u2006", ""); }

    // Formatting.

    public static string FormatInt(int value) { return value.ToString(IntFormat); }
    public static string FloatToText(float value) { return value.ToString(FloatFormat); }
    public static string IntToBaseText(int value, int toBase) { return Convert.ToString(value, toBase); }
    public static string Format(string format, params object[] args) { return string.Format(format, args); }
    public static string NewGuidText() { return Guid.NewGuid().ToString("D"); }

    // Base64, URL and escape decoding.

    public static string DecodeBase64(string text)
    {
        if (IsNullOrEmpty(text))
            return "";
        try
        {
            string decoded = Encoding.UTF8.GetString(Convert.FromBase64String(text));
            return decoded.Length == 0 ? text : decoded;
        }
        catch (Exception e)
        {
            LogUtil.LogError(Base64Failed, text, ParseFailedMiddle, e.Message);
            return text;
        }
    }

    public static string EncodeBase64(string text)
    {
        if (IsNullOrEmpty(text))
            return "";
        return Convert.ToBase64String(Encoding.UTF8.GetBytes(text));
    }

    public static string DecodeBase64Object(object value)
    {
        string text = value != null ? value.ToString() : null;
        return IsNullOrEmpty(text) ? "" : DecodeBase64(text);
    }

    public static string EncodeBase64Object(object value) { return EncodeBase64(value.ToString()); }

    public static string UrlDecode(string text) { return IsNullOrEmpty(text) ? "" : WWW.UnescapeURL(text, Encoding.UTF8); }
    public static string UrlEncode(string text) { return IsNullOrEmpty(text) ? "" : WWW.EscapeURL(text, Encoding.UTF8); }

    public static string UnescapeUnicode(string text)
    {
        string[] pieces = Regex.Split(text, EscapeSeparatorPattern);
        var result = new StringBuilder();
        for (int i = 1; i < pieces.Length; i++)
            result.Append((char)ParseHexInt(pieces[i]));
        return result.ToString();
    }

    public static string UnescapeUnicodeMatches(string text)
    {
        var result = new StringBuilder();
        foreach (Match match in Regex.Matches(text, EscapeMatchPattern, RegexOptions.IgnoreCase))
        {
            int high = int.Parse(match.Groups[1].Value, NumberStyles.HexNumber);
            int low = int.Parse(match.Groups[2].Value, NumberStyles.HexNumber);
            result.Append((char)(high << 8 | low));
        }
        return result.ToString();
    }

    // Byte arrays; numbers least significant byte first.

    public static byte[] StringToBytes(string text) { return new UTF8Encoding(false).GetBytes(text); }

    public static string BytesToString(byte[] bytes) { return bytes.Length == 0 ? "" : Encoding.UTF8.GetString(bytes); }

    public static string BytesToStringWithEncoding(byte[] bytes, string encodingName)
    {
        return Encoding.GetEncoding(encodingName).GetString(bytes);
    }

    public static byte[] SubBytes(byte[] bytes, int start, int count)
    {
        if (count <= 0 || start < 0 || bytes.Length < start + (long)count)
            return new byte[0];
        var part = new byte[count];
        Buffer.BlockCopy(bytes, start, part, 0, count);
        return part;
    }

    public static string SubBytesToString(byte[] bytes, int start, int count) { return BytesToString(SubBytes(bytes, start, count)); }

    public static string SubBytesToStringWithEncoding(byte[] bytes, int start, int count, string encodingName)
    {
        return BytesToStringWithEncoding(SubBytes(bytes, start, count), encodingName);
    }

    public static byte[] IntToBytes(int value)
    {
        return new byte[] { (byte)value, (byte)(value >> 8), (byte)(value >> 16), (byte)(value >> 24) };
    }

    public static int BytesToInt(byte[] bytes) { return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24; }

    public static int BytesToIntAt(byte[] bytes, int start) { return BytesToInt(SubBytes(bytes, start, 4)); }

    public static byte[] FloatsToBytes(float[] values)
    {
        var bytes = new byte[values.Length * 4];
        for (int i = 0; i < values.Length; i++)
        {
            byte[] one = BitConverter.GetBytes(values[i]);
            if (!BitConverter.IsLittleEndian)
                Array.Reverse(one);
            Buffer.BlockCopy(one, 0, bytes, i * 4, 4);
        }
        return bytes;
    }

    public static byte[] ConcatBytes(byte[] a, byte[] b)
    {
        var joined = new byte[a.Length + b.Length];
        Buffer.BlockCopy(a, 0, joined, 0, a.Length);
        Buffer.BlockCopy(b, 0, joined, a.Length, b.Length);
        return joined;
    }

    public static byte[] ConcatAllBytes(params byte[][] arrays)
    {
        if (arrays.Length == 1)
            return arrays[0];
        int length = 0;
        foreach (byte[] part in arrays)
            length += part.Length;
        var joined = new byte[length];
        int at = 0;
        foreach (byte[] part in arrays)
        {
            Buffer.BlockCopy(part, 0, joined, at, part.Length);
            at += part.Length;
        }
        return joined;
    }

    // Joining.

    public static string Concat(params object[] parts)
    {
        if (parts == null)
            return "";
        var text = new StringBuilder();
        foreach (object part in parts)
            if (part != null)
                text.Append(part.ToString());
        return text.ToString();
    }

    public static string JoinWithSeparator(string separator, params object[] parts)
    {
        if (parts == null)
            return "";
        var text = new StringBuilder();
        foreach (object part in parts)
        {
            if (part != null)
                text.Append(part.ToString());
            text.Append(separator);
        }
        return text.ToString();
    }

    public static string JoinWithInnerSeparator(params object[] parts) { return JoinWithSeparator(InnerSeparator, parts); }
    public static string JoinWithOuterSeparator(params object[] parts) { return JoinWithSeparator(OuterSeparator, parts); }

    public static string JoinPairs(params object[] parts)
    {
        var text = new StringBuilder();
        for (int i = 0; i < parts.Length; i++)
        {
            if (parts[i] != null)
                text.Append(parts[i].ToString());
            text.Append(i % 2 == 0 ? InnerSeparator : OuterSeparator);
        }
        return text.ToString();
    }

    public static string[] ConcatStringArrays(string[] a, string[] b)
    {
        var joined = new string[a.Length + b.Length];
        a.CopyTo(joined, 0);
        b.CopyTo(joined, a.Length);
        return joined;
    }

    public static string[] AppendToStringArray(string[] array, string text)
    {
        var longer = new string[array.Length + 1];
        array.CopyTo(longer, 0);
        longer[array.Length] = text;
        return longer;
    }

    // Dates and time.

    public static string FormatDateTime(DateTime value, string format) { return string.Format("{0:" + format + "}", value); }

    public static DateTime ParseDateTime(string text)
    {
        DateTime value;
        if (text != null && DateTime.TryParse(text, CultureInfo.CurrentCulture, DateTimeStyles.AllowWhiteSpaces, out value))
            return value;
        return DateTime.MinValue;
    }

    public static string NowText() { return LocalClock().ToString(); }

    public static bool IsSameDay(DateTime a, DateTime b) { return a.DayOfYear == b.DayOfYear && a.Year == b.Year; }

    public static bool IsDaytime()
    {
        int hour = LocalClock().Hour;
        return hour >= 7 && hour <= 17;
    }

    public static string FriendlyDateText(string text)
    {
        if (IsNullOrEmpty(text))
            return text;
        DateTime value = ParseDateTime(text);
        return FormatDateTime(value, IsSameDay(LocalClock(), value) ? SameDayFormat : OtherDayFormat);
    }

    // Random numbers, all from the one shared generator.

    public static int RandomInt(int max) { return random.Next(max); }
    public static int RandomRange(int min, int max) { return random.Next(min, max); }
    public static float RandomFloat(float start, float span) { return start + span * RandomInt(100) / 100f; }

    // Typed reads from a loosely typed key/value table.

    public static T GetValue<T>(IDictionary table, object key) { return GetValue(table, key, default(T)); }

    public static T GetValue<T>(IDictionary table, object key, T defaultValue)
    {
        if (table == null || key == null || !table.Contains(key))
            return defaultValue;
        object stored = table[key];
        if (stored == null)
            return defaultValue;
        try
        {
            Type type = typeof(T);
            object converted;
            if (type == typeof(int))
                converted = ParseInt(stored.ToString());
            else if (type == typeof(long))
                converted = ParseLong(stored.ToString());
            else if (type == typeof(ulong))
                converted = ParseULong(stored.ToString());
            else if (type == typeof(float))
                converted = float.Parse(stored.ToString());
            else if (type == typeof(bool))
                converted = stored is bool ? stored : stored.ToString() == TrueMarker;
            else if (type == typeof(string))
                converted = stored as string;
            else if (type == typeof(DateTime))
                converted = ParseDateTime(stored as string);
            else if (type == typeof(Vector3))
                converted = VectorValue(stored);
            else if (type == typeof(Hashtable))
            {
                if (!(stored is Hashtable))
                {
                    LogUtil.LogError(NotATable, stored);
                    return defaultValue;
                }
                converted = stored;
            }
            else if (type == typeof(ArrayList))
            {
                if (!(stored is ArrayList))
                {
                    LogUtil.LogError(NotAList, stored);
                    return defaultValue;
                }
                converted = stored;
            }
            else
                converted = stored;
            return (T)converted;
        }
        catch (Exception e)
        {
            LogUtil.LogWarning(ValueFailed, e.Message, ValueFailedMiddle, stored);
            return defaultValue;
        }
    }

    static Vector3 VectorValue(object stored)
    {
        string[] pieces = stored.ToString().Replace(VectorOpen, "").Replace(VectorClose, "").Split(',');
        if (pieces.Length != 3)
            return Vector3.zero;
        return new Vector3(ParseFloat(pieces[0]), ParseFloat(pieces[1]), ParseFloat(pieces[2]));
    }

    public static string GetBase64Value(IDictionary table, object key) { return DecodeBase64(GetValue<string>(table, key)); }

    // Validation.

    public static bool IsEmail(string text) { return text.Length >= 5 && IsEmailShape(text); }

    public static bool IsEmailShape(string text)
    {
        if (text.Length == 0 || !IsAsciiLetterOrDigit(text[0]))
            return false;
        bool separatorPending = false, atSeen = false, dotAfterAt = false;
        foreach (char c in text)
        {
            if (separatorPending)
            {
                if (!IsAsciiLetterOrDigit(c))
                    return false;
                separatorPending = false;
            }
            else if (c == '.' || c == '_' || c == '-')
            {
                separatorPending = true;
                if (c == '.' && atSeen)
                    dotAfterAt = true;
            }
            else if (c == '@')
            {
                if (atSeen)
                    return false;
                atSeen = true;
                separatorPending = true;
            }
            else if (!IsAsciiLetterOrDigit(c))
                return false;
        }
        return atSeen && !separatorPending && dotAfterAt;
    }

    public static bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
    public static bool IsAsciiLetter(char c) { return c >= 'a' && c <= 'z' || c >= 'A' && c <= 'Z'; }
    public static bool IsAsciiLetterOrDigit(char c) { return IsAsciiDigit(c) || IsAsciiLetter(c); }

    public static bool IsMatchFirstPattern(string text) { return Regex.IsMatch(text, FirstPattern); }
    public static bool IsMatchSecondPattern(string text) { return Regex.IsMatch(text, SecondPattern); }
    public static bool IsMatchPattern(string text) { return Regex.IsMatch(text, NamePattern); }

    // Files and ciphers.

    public static byte[] ReadFileBytes(string path)
    {
        using (var file = new FileStream(path, FileMode.Open, FileAccess.Read))
        {
            var bytes = new byte[file.Length];
            int read = file.Read(bytes, 0, bytes.Length);
            if (read < bytes.Length)
                Array.Resize(ref bytes, read);
            return bytes;
        }
    }

    public static long FileLength(FileInfo file) { return file.Length; }

    public static string FileMd5(string path)
    {
        try
        {
            using (var file = new FileStream(path, FileMode.Open, FileAccess.Read))
            using (MD5 md5 = MD5.Create())
            {
                var text = new StringBuilder(32);
                foreach (byte b in md5.ComputeHash(file))
                    text.Append(b.ToString(DigestByteFormat));
                return text.ToString();
            }
        }
        catch (Exception e)
        {
            throw new Exception(FileDigestFailed + e.Message);
        }
    }

    // A key too short for the cipher, or a cipher failure, raises: the plain text
    // never goes out in place of the cipher text.
    public static string EncryptText(string plain, string key)
    {
        using (DES des = NewCipher(key))
        using (ICryptoTransform encryptor = des.CreateEncryptor())
        {
            byte[] input = Encoding.UTF8.GetBytes(plain);
            return Convert.ToBase64String(encryptor.TransformFinalBlock(input, 0, input.Length));
        }
    }

    public static string DecryptText(string cipherText, string key)
    {
        byte[] input = Convert.FromBase64String(cipherText);
        using (DES des = NewCipher(key))
        using (ICryptoTransform decryptor = des.CreateDecryptor())
            return Encoding.UTF8.GetString(decryptor.TransformFinalBlock(input, 0, input.Length));
    }

    static DES NewCipher(string key)
    {
        if (key == null || key.Length < 8)
            throw new ArgumentException(ShortKey);
        DES des = DES.Create();
        des.Mode = CipherMode.CBC;
        des.Padding = PaddingMode.PKCS7;
        des.Key = Encoding.UTF8.GetBytes(key.Substring(0, 8));
        des.IV = (byte[])desIv.Clone();
        return des;
    }

    // Geometry and numbers.

    public static double DegreesToRadians(double degrees) { return degrees * 3.141592653589793 / 180.0; }

    // Great-circle distance in metres (haversine on a sphere of radius 6378137 m),
    // rounded to four decimals.
    public static double Distance(double lat1, double lng1, double lat2, double lng2)
    {
        double radLat1 = DegreesToRadians(lat1);
        double radLng1 = DegreesToRadians(lng1);
        double radLat2 = DegreesToRadians(lat2);
        double radLng2 = DegreesToRadians(lng2);
        double a = Math.Pow(Math.Sin((radLat1 - radLat2) / 2), 2)
            + Math.Cos(radLat1) * Math.Cos(radLat2) * Math.Pow(Math.Sin((radLng1 - radLng2) / 2), 2);
        double d = 2 * Math.Asin(Math.Sqrt(a)) * 6378137;
        return Math.Round(d * 10000) / 10000;
    }

    public static int NonNegativeDifference(int a, int b)
    {
        int difference = a - b;
        return difference < 0 ? 0 : difference;
    }
}
