// The process-wide text table behind LocalLang: keys to display texts, filled
// from text-table documents (one element per text under the root) and never
// cleared, so a language reload keeps the keys only an earlier file had.
using System.Collections.Generic;
using System.Xml;

public class LocalizedText
{
    const string NoTextSuffix = " is not a text key";
    const string NoEntrySuffix = " has no text entry";

    static readonly Dictionary<string, LocalizedTextEntry> table = new Dictionary<string, LocalizedTextEntry>();
    static LocalizedText instance;

    public static LocalizedText Instance
    {
        get
        {
            if (instance == null)
                instance = new LocalizedText();
            return instance;
        }
    }

    // Entries stored before a failure stay; malformed XML (a DTD included) raises.
    // Nodes that are not elements and elements without a key are passed over; a
    // repeated key replaces the earlier entry.
    public static void ParseTable(string document)
    {
        if (CommonUtil.IsNullOrEmpty(document))
            return;
        XmlElement root = XmlUtil.LoadXml(document);
        foreach (XmlNode node in root.ChildNodes)
        {
            if (node.NodeType != XmlNodeType.Element)
                continue;
            var entry = new LocalizedTextEntry();
            XmlAttributeCollection attributes = node.Attributes;
            for (int i = 0; i < attributes.Count; i++)
            {
                XmlAttribute attribute = attributes[i];
                string name = attribute.Name;
                if (name == GameProtocolTable.TextKeyAttribute)
                    entry.key = attribute.Value;
                else if (name == GameProtocolTable.TextValueAttribute)
                    entry.text = WithLineBreaks(attribute.Value);
            }
            if (entry.key != null)
                table[entry.key] = entry;
        }
    }

    static string WithLineBreaks(string text)
    {
        return text.IndexOf(GameProtocolTable.TextLineBreakEscape, System.StringComparison.Ordinal) < 0
            ? text
            : text.Replace(GameProtocolTable.TextLineBreakEscape, "\n");
    }

    // The display text, which may be null for an entry without text; "" and a
    // warning for a null, empty or unknown key.
    public static string LookupText(string key)
    {
        LocalizedTextEntry entry;
        if (!CommonUtil.IsNullOrEmpty(key) && table.TryGetValue(key, out entry))
            return entry.text;
        LogUtil.LogWarning(key, NoTextSuffix);
        return "";
    }

    public static LocalizedTextEntry GetEntry(string key)
    {
        LocalizedTextEntry entry;
        if (!CommonUtil.IsNullOrEmpty(key) && table.TryGetValue(key, out entry))
            return entry;
        LogUtil.LogWarning(key, NoEntrySuffix);
        return null;
    }

    // An entry without text formats as the empty text rather than failing.
    public static string Format(string key, params object[] values) { return string.Format(LookupText(key) ?? "", values); }
}
