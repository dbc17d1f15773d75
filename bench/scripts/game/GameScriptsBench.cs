// The game's JSON and text table against the class library doing the same work
// on the same texts: replies of about 10 and 100 KB decoded and encoded by
// JsonUtil and by System.Json, and a text table of 1,079 entries parsed into the
// text table and by XmlDocument.LoadXml with a loop filling a dictionary. Each
// loop returns a count so that the work stays.
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.Json;
using System.Text;
using System.Xml;

namespace NorvaEngine.Tests
{
    public static class GameScriptsBench
    {
        static string[] replies;
        static Hashtable[] decoded;
        static JsonValue[] parsed;
        static string textTable;

        // A reply of records as the game server sends them: numbers, texts with
        // escapes, booleans, nulls, nested objects and lists.
        static string Reply(int size)
        {
            var text = new StringBuilder("{\"s\": \"0\", \"code\": 0, \"time\": \"2025-06-01 12:30:00\", \"pets\": [");
            for (int i = 0; text.Length < size; i++)
            {
                if (i > 0)
                    text.Append(", ");
                text.AppendFormat(CultureInfo.InvariantCulture,
                    "{{\"id\": {0}, \"name\": \"Pet \\u00e9 \\\"{1}\\\"\", \"level\": {2}, \"exp\": {3}.5, \"happy\": {4}, "
                        + "\"tags\": [\"garden\", \"ball\", {2}], \"owner\": {{\"uid\": {5}, \"nick\": \"ann_{1}\", \"photo\": null}}}}",
                    1152921504606846976L + i, i, i % 100, i * 37, i % 3 == 0 ? "true" : "false", 10000 + i);
            }
            return text.Append("]}").ToString();
        }

        static string TextTable(int entries)
        {
            var text = new StringBuilder("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<texts>\n");
            for (int i = 1; i <= entries; i++)
                text.AppendFormat(CultureInfo.InvariantCulture,
                    "  <t key=\"Bench.{0:D4}\" text=\"Text number {0} for the pet \u00e9{1}\"/>\n", i, i % 7 == 0 ? "\\nsecond line" : "");
            return text.Append("</texts>\n").ToString();
        }

        public static void Setup()
        {
            replies = new[] { Reply(10 * 1024), Reply(100 * 1024) };
            decoded = new Hashtable[replies.Length];
            parsed = new JsonValue[replies.Length];
            for (int i = 0; i < replies.Length; i++)
            {
                decoded[i] = (Hashtable)JsonUtil.Decode(replies[i]);
                parsed[i] = JsonValue.Parse(replies[i]);
                if (decoded[i] == null || ((ArrayList)decoded[i]["pets"]).Count != parsed[i]["pets"].Count)
                    throw new System.Exception("the two readers disagree on reply " + i);
            }
            textTable = TextTable(1079);
            LocalizedText.ParseTable(textTable);
            if (LocalizedText.LookupText("Bench.1079") != "Text number 1079 for the pet \u00e9")
                throw new System.Exception("the text table did not load");
        }

        public static int ReplyLength(int reply) { return replies[reply].Length; }

        public static int DecodeJsonUtil(int reply, int count)
        {
            int total = 0;
            for (int i = 0; i < count; i++)
                total += ((Hashtable)JsonUtil.Decode(replies[reply])).Count;
            return total;
        }

        public static int DecodeSystemJson(int reply, int count)
        {
            int total = 0;
            for (int i = 0; i < count; i++)
                total += JsonValue.Parse(replies[reply]).Count;
            return total;
        }

        public static int EncodeJsonUtil(int reply, int count)
        {
            int total = 0;
            for (int i = 0; i < count; i++)
                total += JsonUtil.ToJson(decoded[reply]).Length;
            return total;
        }

        public static int EncodeSystemJson(int reply, int count)
        {
            int total = 0;
            for (int i = 0; i < count; i++)
                total += parsed[reply].ToString().Length;
            return total;
        }

        public static int ParseTextTable(int unused, int count)
        {
            for (int i = 0; i < count; i++)
                LocalizedText.ParseTable(textTable);
            return count;
        }

        public static int LoadXmlIntoDictionary(int unused, int count)
        {
            int total = 0;
            for (int i = 0; i < count; i++)
            {
                var document = new XmlDocument();
                document.LoadXml(textTable);
                var texts = new Dictionary<string, string>();
                foreach (XmlNode node in document.DocumentElement.ChildNodes)
                {
                    var element = node as XmlElement;
                    if (element != null)
                        texts[element.GetAttribute("key")] = element.GetAttribute("text");
                }
                total += texts.Count;
            }
            return total;
        }
    }
}
