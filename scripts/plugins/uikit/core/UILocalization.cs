// The kit's text dictionary: keys to texts in the current language, the
// language kept in the preferences, texts read on first use from one table
// asset with a column per language or, failing that, from one key = value
// asset named like the language. Selecting a language tells every screen
// root's hierarchy with UiLanguageChanged.
using System.Collections.Generic;
using NorvaEngine;

public static class UILocalization
{
    static bool loaded;
    static string[] knownLanguages;
    static Dictionary<string, string> singleDictionary = new Dictionary<string, string>();
    static Dictionary<string, string[]> table = new Dictionary<string, string[]>();
    static int languageIndex = -1;
    static string language;

    static string StoredLanguage() { return PlayerPrefs.GetString(UIKitTexts.LanguageKey, UIKitTexts.DefaultLanguage); }

    public static string GetLanguage()
    {
        if (string.IsNullOrEmpty(language))
        {
            string[] known = GetKnownLanguages();
            string fallback = known != null && known.Length > 0 ? known[0] : UIKitTexts.DefaultLanguage;
            language = PlayerPrefs.GetString(UIKitTexts.LanguageKey, fallback);
            LoadAndSelect(language);
        }
        return language;
    }

    public static void SetLanguage(string value)
    {
        if (language == value)
            return;
        language = value;
        LoadAndSelect(value);
    }

    public static string[] GetKnownLanguages()
    {
        if (!loaded)
            LoadTables(StoredLanguage());
        return knownLanguages;
    }

    public static Dictionary<string, string[]> GetDictionary()
    {
        if (!loaded)
            SetLanguage(StoredLanguage());
        return table;
    }

    public static void SetDictionary(Dictionary<string, string[]> value)
    {
        loaded = value != null;
        table = value != null ? value : new Dictionary<string, string[]>();
    }

    public static string Get(string key)
    {
        if (!loaded)
            SetLanguage(StoredLanguage());
        if (key == null)
            return null;
        string suffixed = key + UIKitTexts.TouchKeySuffix;
        string text;
        string[] texts;
        if (languageIndex != -1 && table.TryGetValue(suffixed, out texts))
        {
            if (languageIndex < texts.Length)
                return texts[languageIndex];
        }
        else if (singleDictionary.TryGetValue(suffixed, out text))
            return text;
        if (languageIndex != -1 && table.TryGetValue(key, out texts))
            return languageIndex < texts.Length ? texts[languageIndex] : key;
        if (singleDictionary.TryGetValue(key, out text))
            return text;
        return key;
    }

    public static string Translate(string key) { return Get(key); }

    public static bool Exists(string key)
    {
        if (!loaded)
            SetLanguage(StoredLanguage());
        string suffixed = key + UIKitTexts.TouchKeySuffix;
        return table.ContainsKey(suffixed) || singleDictionary.ContainsKey(suffixed) || table.ContainsKey(key) ||
               singleDictionary.ContainsKey(key);
    }

    public static bool IsAvailable() { return true; }

    static bool LoadTables(string name)
    {
        TextAsset asset = null;
        if (!loaded)
        {
            asset = Resources.Load(UIKitTexts.LocalizationAsset, typeof(TextAsset)) as TextAsset;
            loaded = true;
        }
        if (asset != null && LoadTableAsset(asset))
            return true;
        if (string.IsNullOrEmpty(name))
            return false;
        TextAsset own = Resources.Load(name, typeof(TextAsset)) as TextAsset;
        if (own == null)
            return false;
        LoadKeyValueAsset(own);
        return true;
    }

    // A language the table has no column for keeps the table, so a later
    // switch back to a known one translates again; its keys read as themselves.
    static bool LoadAndSelect(string name)
    {
        if (!string.IsNullOrEmpty(name))
        {
            if (table.Count == 0 && !LoadTables(name))
                return false;
            if (SelectLanguage(name))
                return true;
        }
        if (singleDictionary.Count > 0)
            return true;
        singleDictionary.Clear();
        if (string.IsNullOrEmpty(name))
            PlayerPrefs.DeleteKey(UIKitTexts.LanguageKey);
        return false;
    }

    public static void LoadKeyValueAsset(TextAsset asset) { SetSingleLanguage(asset.name, new UIByteReader(asset).ReadDictionary()); }

    public static bool LoadTableAsset(TextAsset asset) { return LoadTable(new UIByteReader(asset)); }

    // The table's header names the languages; its first cell, whatever it
    // holds (a byte-order mark, a title), becomes the key column's title.
    public static bool LoadTable(UIByteReader reader)
    {
        GrowList<string> header = reader.ReadCsvRow();
        if (header == null || header.count < 2)
            return false;
        header[0] = UIKitTexts.KeyColumnTitle;
        knownLanguages = new string[header.count - 1];
        for (int i = 1; i < header.count; ++i)
            knownLanguages[i - 1] = header[i];
        table.Clear();
        for (GrowList<string> row = header; row != null; row = reader.ReadCsvRow())
            AddRow(row);
        // A table given directly is the loaded one: a lookup does not load the asset over it.
        loaded = true;
        return true;
    }

    static void AddRow(GrowList<string> row)
    {
        if (row.count < 2)
            return;
        string key = row[0];
        if (table.ContainsKey(key))
        {
            Debug.LogError(UIKitTexts.DuplicateKeyBefore + key + UIKitTexts.DuplicateKeyAfter);
            return;
        }
        string[] texts = new string[row.count - 1];
        for (int i = 1; i < row.count; ++i)
            texts[i - 1] = row[i];
        table.Add(key, texts);
    }

    static bool SelectLanguage(string name)
    {
        languageIndex = -1;
        if (table.Count == 0)
            return false;
        string[] names;
        if (!table.TryGetValue(UIKitTexts.KeyColumnTitle, out names))
            return false;
        for (int i = 0; i < names.Length; ++i)
        {
            if (names[i] != name)
                continue;
            singleDictionary.Clear();
            languageIndex = i;
            language = name;
            PlayerPrefs.SetString(UIKitTexts.LanguageKey, name);
            UIScreenRoot.BroadcastToRoots(UIKitTexts.LanguageChangedMessage);
            return true;
        }
        return false;
    }

    public static void SetSingleLanguage(string name, Dictionary<string, string> dictionary)
    {
        language = name;
        PlayerPrefs.SetString(UIKitTexts.LanguageKey, name);
        singleDictionary = dictionary != null ? dictionary : new Dictionary<string, string>();
        loaded = false;
        languageIndex = -1;
        knownLanguages = new string[] { name };
        UIScreenRoot.BroadcastToRoots(UIKitTexts.LanguageChangedMessage);
    }
}
