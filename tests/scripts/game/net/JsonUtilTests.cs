// The game's JSON reader and writer: the lenient reading rules, the error
// position, the writer's forms, round trips of non-ASCII text and 64-bit values,
// the multiplayer data conversion and seeded mutations of a reply.
using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using Mpx.Entities.Data;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class JsonUtilTests
    {
        public const string Reply = "{\"s\": \"0\", \"code\": 0, \"user\": {\"id\": 1152921504606846977, \"name\": \"Zo\\u00e9\", "
            + "\"pets\": [{\"kind\": 3, \"name\": \"Bo\", \"happy\": true}, {\"kind\": 4, \"name\": \"Rex\\n\\\"2\\\"\", \"happy\": false}], "
            + "\"photo\": null, \"scale\": -1.5e3}, \"list\": [1, 2, 3]}";

        [Test]
        public void NothingToReadGivesNull()
        {
            Assert.IsNull(JsonUtil.Decode(null));
            Assert.IsNull(JsonUtil.Decode(""));
            JsonUtil.Decode("[1]");
            Assert.IsNull(JsonUtil.Decode(" \t\r\n "));
            Assert.AreEqual("", JsonUtil.Instance.LastText);
        }

        [Test]
        public void TheReadingRules()
        {
            var twice = (Hashtable)JsonUtil.Decode("{\"a\": 1, \"a\": 2}");
            Assert.AreEqual(1, twice.Count);
            Assert.AreEqual("2", twice["a"]);
            CollectionAssert.AreEqual(new[] { "1", "2", "3" }, (ArrayList)JsonUtil.Decode("[1 2,,3,]"));
            CollectionAssert.AreEqual(new[] { "1" }, (ArrayList)JsonUtil.Decode("[,1,]"));
            Assert.IsNull(JsonUtil.Decode(",[1]"), "a leading comma is no value");
            Assert.AreEqual(0, JsonUtil.GetErrorIndex());
            var trailing = (Hashtable)JsonUtil.Decode("{\"a\": true} and more");
            Assert.AreEqual(true, trailing["a"]);
            Assert.AreEqual("1.5e3", JsonUtil.Decode("1.5e3"));
            Assert.AreEqual("-", JsonUtil.Decode("-"));
            Assert.AreEqual("1.2.3", JsonUtil.Decode(" 1.2.3 "));
            Assert.AreEqual("xy", JsonUtil.Decode("\"x\\qy\""));
            Assert.AreEqual("a\tb\\/\"\b\f\n\r", JsonUtil.Decode("\"a\\tb\\\\\\/\\\"\\b\\f\\n\\r\""));
            Assert.AreEqual("é€", JsonUtil.Decode("\"\\u00e9\\u20AC\""));
            Assert.IsNull(JsonUtil.Decode("\"\\u00g9\""), "a \\u escape needs four hexadecimal digits");
            Assert.IsNull(JsonUtil.Decode("\"\\u00\""));
            Assert.IsNull(JsonUtil.Decode("\"open"));
            Assert.AreEqual("it\"s", JsonUtil.Decode("'it\"s'"), "a string opened by a single quote ends at one");
            Assert.IsNull(JsonUtil.Decode("null"));
            Assert.AreEqual(false, JsonUtil.Decode("false"));
        }

        [Test]
        public void TheErrorIndexMarksATextThatStartsWithNoValue()
        {
            Assert.IsNull(JsonUtil.Decode("tru"));
            Assert.AreEqual(0, JsonUtil.GetErrorIndex());
            Assert.IsFalse(JsonUtil.DecodeSucceeded());
            Assert.AreEqual("tru", JsonUtil.GetErrorContext());
            Assert.IsNull(JsonUtil.Decode("  }abcdefghijklmnopqrstuvwxyz"));
            Assert.AreEqual(0, JsonUtil.GetErrorIndex());
            Assert.AreEqual("}abcdefghijklmno", JsonUtil.GetErrorContext());
            Assert.IsNull(JsonUtil.Decode("{\"a\" 1}"));
            Assert.AreEqual(-1, JsonUtil.GetErrorIndex());
            Assert.AreEqual("", JsonUtil.GetErrorContext());
            Assert.IsNull(JsonUtil.Decode("[1, }"));
            Assert.AreEqual(-1, JsonUtil.GetErrorIndex(), "a malformed container still began with a value");
        }

        [Test]
        public void AMalformedNestedObjectBecomesNullAndEndsTheOuterOne()
        {
            var table = (Hashtable)JsonUtil.Decode("{\"a\": {\"b\" 1}, \"c\": 2}");
            Assert.AreEqual(1, table.Count);
            Assert.IsTrue(table.ContainsKey("a"));
            Assert.IsNull(table["a"]);
            Assert.AreEqual(-1, JsonUtil.GetErrorIndex());
        }

        [Test]
        public void DeepNestingFailsTheTextWithoutExhaustingTheStack()
        {
            string deep = new string('[', 100000) + new string(']', 100000);
            Assert.IsNull(JsonUtil.Decode(deep));
            string allowed = new string('[', JsonUtil.MaxDepth) + new string(']', JsonUtil.MaxDepth);
            Assert.IsInstanceOf<ArrayList>(JsonUtil.Decode(allowed));
            Assert.IsNull(JsonUtil.Decode("{\"a\": " + deep + ", \"b\": 1}"));
        }

        [Test]
        public void TheWritersForms()
        {
            Assert.AreEqual("1", JsonUtil.ToJson(true));
            Assert.AreEqual("1", JsonUtil.Decode(JsonUtil.ToJson(true)), "a boolean reads back as a number text");
            Assert.AreEqual("0", JsonUtil.ToJson(false));
            Assert.AreEqual("null", JsonUtil.ToJson(null));
            Assert.AreEqual("\"\\u00e9\"", JsonUtil.ToJson("é"));
            Assert.AreEqual("\"\\ud83d\\udc3e\"", JsonUtil.ToJson("\U0001F43E"));
            Assert.AreEqual("\"a\\\"b\\\\c/\\t\\u0001~\\u007f\"", JsonUtil.ToJson("a\"b\\c/\t\u0001~\u007f"));
            Assert.AreEqual("\"x\"", JsonUtil.ToJson('x'));
            Assert.AreEqual(typeof(Dictionary<string, int>).ToString(), JsonUtil.ToJson(new Dictionary<string, int> { { "a", 1 } }));
            Assert.AreEqual("[1, 2]", JsonUtil.ToJson(new ArrayList { 1, 2 }));
            Assert.AreEqual("[3, 4]", JsonUtil.ToJson(new[] { 3, 4 }));
            Assert.AreEqual("[1, 2, 3, 4]", JsonUtil.ToJson(new int[,] { { 1, 2 }, { 3, 4 } }));
            var two = new Hashtable { { "a", 1 }, { "b", "x" } };
            string written = JsonUtil.ToJson(two);
            Assert.AreEqual(1, written.Split(new[] { ", " }, StringSplitOptions.None).Length - 1, written);
            Assert.That(written == "{\"a\":1, \"b\":\"x\"}" || written == "{\"b\":\"x\", \"a\":1}", written);
            Assert.AreEqual("1152921504606846977", JsonUtil.ToJson(1152921504606846977L));
            Assert.AreEqual("18446744073709551615", JsonUtil.ToJson(ulong.MaxValue));
            Assert.AreEqual("0.1", JsonUtil.ToJson(0.1f));
            Assert.AreEqual("0.1", JsonUtil.ToJson(0.1));
            Assert.AreEqual("-2.5E-07", JsonUtil.ToJson(-2.5e-7));
            Assert.AreEqual("12.5", JsonUtil.ToJson(12.5m));
            var builder = new System.Text.StringBuilder();
            Assert.IsFalse(JsonUtil.WriteContainer("text", builder));
            Assert.AreEqual("", builder.ToString());
            Assert.IsTrue(JsonUtil.WriteContainer(new ArrayList(), builder));
            Assert.AreEqual("[]", builder.ToString());
        }

        [Test]
        public void StoredValuesRoundTrip()
        {
            var table = new Hashtable {
                { "text", "Zoé \U0001F43E \"q\" \\ \u0000\n" },
                { "big", (1L << 60) + 1 },
                { "negative", long.MinValue },
                { "flag", true },
                { "nested", new ArrayList { new Hashtable { { "k", 0.1 } }, null } },
            };
            var back = (Hashtable)JsonUtil.Decode(JsonUtil.ToJson(table));
            Assert.AreEqual(table["text"], back["text"]);
            Assert.AreEqual((1L << 60) + 1, CommonUtil.GetValue<long>(back, "big"));
            Assert.AreEqual(long.MinValue, CommonUtil.GetValue<long>(back, "negative"));
            Assert.IsTrue(CommonUtil.GetValue<bool>(back, "flag"));
            var nested = (ArrayList)back["nested"];
            Assert.AreEqual(0.1, double.Parse((string)((Hashtable)nested[0])["k"], System.Globalization.CultureInfo.InvariantCulture));
            Assert.IsNull(nested[1]);
        }

        [Test]
        public void DataObjectsConvertToTablesAndListsAtAnyDepth()
        {
            var inner = new MpDataObject();
            inner.PutInt("n", 7);
            var deeper = new MpDataArray();
            deeper.AddUtfString("x");
            inner.PutMpArray("deeper", deeper);
            var list = new MpDataArray();
            list.AddMpObject(inner);
            list.AddBool(true);
            var data = new MpDataObject();
            data.PutMpObject("k", inner);
            data.PutMpArray("m", list);
            data.PutLong("l", 5L);
            var table = new Hashtable();
            JsonUtil.MpObjectToTable(table, data);
            var k = (Hashtable)table["k"];
            Assert.AreEqual(7, k["n"]);
            CollectionAssert.AreEqual(new[] { "x" }, (ArrayList)k["deeper"]);
            var m = (ArrayList)table["m"];
            Assert.AreEqual(2, m.Count);
            Assert.IsInstanceOf<Hashtable>(m[0]);
            Assert.AreEqual(true, m[1]);
            Assert.AreEqual(5L, table["l"]);
            JsonUtil.MpObjectToTable(table, null);
            Assert.AreEqual(3, table.Count);
            var json = (Hashtable)JsonUtil.Decode(JsonUtil.MpObjectToJson(data));
            Assert.AreEqual("7", ((Hashtable)json["k"])["n"]);
            Assert.AreEqual(2, JsonUtil.MpArrayToList(new ArrayList(), list));
        }

        // What the writer gives for what the reader gave: the same, booleans as their digits.
        static object Normalized(object value)
        {
            if (value is bool)
                return (bool)value ? "1" : "0";
            var table = value as Hashtable;
            if (table != null)
            {
                var copy = new Hashtable();
                foreach (DictionaryEntry entry in table)
                    copy[entry.Key] = Normalized(entry.Value);
                return copy;
            }
            var list = value as ArrayList;
            if (list != null)
            {
                var copy = new ArrayList();
                foreach (object element in list)
                    copy.Add(Normalized(element));
                return copy;
            }
            return value;
        }

        static void AssertSame(object expected, object actual, string text)
        {
            var table = expected as Hashtable;
            if (table != null)
            {
                var other = actual as Hashtable;
                Assert.IsNotNull(other, text);
                Assert.AreEqual(table.Count, other.Count, text);
                foreach (DictionaryEntry entry in table)
                    AssertSame(entry.Value, other[entry.Key], text);
                return;
            }
            var list = expected as ArrayList;
            if (list != null)
            {
                var other = actual as ArrayList;
                Assert.IsNotNull(other, text);
                Assert.AreEqual(list.Count, other.Count, text);
                for (int i = 0; i < list.Count; i++)
                    AssertSame(list[i], other[i], text);
                return;
            }
            Assert.AreEqual(expected, actual, text);
        }

        [Test]
        public void MutatedRepliesDecodeWithoutFailingAndRewriteToThemselves()
        {
            int decoded = 0;
            foreach (string text in SeededMutations.Of(Reply, "{}[]:,\"\\ntfu0-e.'", 4000, 88))
            {
                object value = JsonUtil.Decode(text);
                Assert.That(JsonUtil.GetErrorIndex() >= -1 && JsonUtil.GetErrorIndex() <= text.Length, text);
                if (value == null)
                    continue;
                decoded++;
                AssertSame(Normalized(value), JsonUtil.Decode(JsonUtil.ToJson(value)), text);
            }
            Assert.Greater(decoded, 400);
        }
    }

    // The JSON a Python peer reads, and the JSON it writes back.
    public static class JsonPeer
    {
        static string Folder() { return Environment.GetEnvironmentVariable("NORVA_JSON_PEER_DIR"); }

        public static void WriteSample()
        {
            var table = new Hashtable {
                { "text", "Zoé \U0001F43E \"q\"\n" },
                { "big", (1L << 60) + 1 },
                { "flag", true },
                { "ratio", 0.1 },
                { "list", new ArrayList { 1, "two", null, new Hashtable { { "é", "ü" } } } },
            };
            File.WriteAllText(Path.Combine(Folder(), "ours.json"), JsonUtil.ToJson(table));
        }

        // The peer's dump (non-ASCII escaped, and raw in a second file) reads back exactly.
        public static void ReadPythonSample()
        {
            foreach (string name in new[] { "theirs-escaped.json", "theirs-raw.json" })
            {
                var table = (Hashtable)JsonUtil.Decode(File.ReadAllText(Path.Combine(Folder(), name)));
                if (table == null)
                    throw new Exception(name + " did not decode");
                if ((string)table["text"] != "Zoé \U0001F43E \"q\"\n")
                    throw new Exception(name + ": text " + table["text"]);
                if (CommonUtil.GetValue<long>(table, "big") != (1L << 60) + 1)
                    throw new Exception(name + ": big " + table["big"]);
                if (!CommonUtil.GetValue<bool>(table, "flag"))
                    throw new Exception(name + ": flag " + table["flag"]);
            }
        }
    }
}
