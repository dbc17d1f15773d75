// Masks the values of secret request keys (passwords, tokens, receipts) in text
// bound for a log: JSON members ("key": "value" or "key": 123) and form or query
// pairs (key=value). The game's module enters its key names; requests on the
// wire keep their values.
using System;
using System.Text;

public static class SecretMask
{
    public const string MaskedValue = "********";

    // Replaced whole on every change, so readers on other threads see either list.
    static string[] keys = new string[0];
    static readonly object keysLock = new object();

    public static void Register(params string[] names)
    {
        lock (keysLock)
        {
            var merged = new System.Collections.Generic.List<string>(keys);
            foreach (string name in names)
                if (!string.IsNullOrEmpty(name) && !merged.Contains(name))
                    merged.Add(name);
            keys = merged.ToArray();
        }
    }

    public static bool IsSecretKey(string name)
    {
        return name != null && Array.IndexOf(keys, name) >= 0;
    }

    public static string Apply(string text)
    {
        if (string.IsNullOrEmpty(text))
            return text;
        foreach (string name in keys)
            text = MaskKey(text, name);
        return text;
    }

    static string MaskKey(string s, string name)
    {
        int at = s.IndexOf(name, StringComparison.Ordinal);
        if (at < 0)
            return s;
        StringBuilder masked = null;
        int copied = 0;
        while (at >= 0)
        {
            int start, end;
            if (FindValue(s, at, name.Length, out start, out end))
            {
                if (masked == null)
                    masked = new StringBuilder(s.Length);
                masked.Append(s, copied, start - copied).Append(MaskedValue);
                copied = end;
                at = s.IndexOf(name, end, StringComparison.Ordinal);
            }
            else
            {
                at = s.IndexOf(name, at + name.Length, StringComparison.Ordinal);
            }
        }
        if (masked == null)
            return s;
        return masked.Append(s, copied, s.Length - copied).ToString();
    }

    // The value that follows the key name at nameAt, when the name stands as a
    // JSON member name or as the name of a key=value pair.
    static bool FindValue(string s, int nameAt, int nameLength, out int start, out int end)
    {
        start = end = 0;
        int after = nameAt + nameLength;
        if (nameAt > 0 && s[nameAt - 1] == '"' && after < s.Length && s[after] == '"')
        {
            int p = SkipSpace(s, after + 1);
            if (p >= s.Length || s[p] != ':')
                return false;
            p = SkipSpace(s, p + 1);
            if (p >= s.Length)
                return false;
            if (s[p] == '"')
            {
                start = p + 1;
                end = start;
                while (end < s.Length && s[end] != '"')
                    end += s[end] == '\\' ? 2 : 1;
                end = Math.Min(end, s.Length);
                return true;
            }
            start = p;
            end = p;
            while (end < s.Length && s[end] != ',' && s[end] != '}' && s[end] != ']' && !char.IsWhiteSpace(s[end]))
                end++;
            return end > start;
        }
        bool standsAlone = nameAt == 0 || !char.IsLetterOrDigit(s[nameAt - 1]) && s[nameAt - 1] != '_';
        if (standsAlone && after < s.Length && s[after] == '=')
        {
            start = after + 1;
            end = start;
            while (end < s.Length && s[end] != '&' && s[end] != ',' && s[end] != ';' && !char.IsWhiteSpace(s[end]))
                end++;
            return end > start;
        }
        return false;
    }

    static int SkipSpace(string s, int p)
    {
        while (p < s.Length && char.IsWhiteSpace(s[p]))
            p++;
        return p;
    }
}
