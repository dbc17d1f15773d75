// The text table and the LocalLang accessors over it. The table lives for the
// process, so every test uses keys of its own.
using System;
using System.Collections.Generic;
using System.Reflection;
using System.Xml;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class LocalizedTextTests
    {
        static readonly FieldInfo LevelField = typeof(LogUtil).GetField("logLevel", BindingFlags.NonPublic | BindingFlags.Static);
        object savedLevel;

        [SetUp]
        public void WarningsOn()
        {
            savedLevel = LevelField.GetValue(null);
            LevelField.SetValue(null, LogLevel.Quiet);
        }

        [TearDown]
        public void RestoreLevel() { LevelField.SetValue(null, savedLevel); }

        public static string Entry(string key, string text)
        {
            return "<t " + GameProtocolTable.TextKeyAttribute + "=\"" + key + "\" " + GameProtocolTable.TextValueAttribute + "=\"" + text + "\"/>";
        }

        public static string Table(params string[] entries) { return "<texts>" + string.Concat(entries) + "</texts>"; }

        static List<ScriptLog.Line> Warnings(Action action)
        {
            var warnings = new List<ScriptLog.Line>();
            foreach (ScriptLog.Line line in ScriptLog.Lines(action))
                if (line.type == LogType.Warning)
                    warnings.Add(line);
            return warnings;
        }

        [Test]
        public void MissingKeysGiveTheEmptyTextAndOneWarningEach()
        {
            string text = null;
            foreach (string key in new[] { null, "", "lt.unknown" })
            {
                List<ScriptLog.Line> warnings = Warnings(() => text = LocalizedText.LookupText(key));
                Assert.AreEqual("", text);
                Assert.AreEqual(1, warnings.Count, key);
                Assert.AreEqual((key ?? "") + " is not a text key", warnings[0].message);
            }
            List<ScriptLog.Line> entryWarnings = Warnings(() => Assert.IsNull(LocalizedText.GetEntry("lt.unknown")));
            Assert.AreEqual(1, entryWarnings.Count);
            Assert.AreEqual("lt.unknown has no text entry", entryWarnings[0].message);
        }

        [Test]
        public void EntriesAreReadByAttributeName()
        {
            LocalizedText.ParseTable("<?xml version=\"1.0\"?>\n<texts>\n  <!-- a comment -->\n"
                + "  <t text=\"second first\" key=\"lt.order\"/>\n"
                + "  <t key=\"lt.bare\"/>\n"
                + "  <t key=\"lt.more\" text=\"kept\" other=\"ignored\"><t key=\"lt.child\" text=\"no\"/></t>\n"
                + "  <t text=\"no key\"/>\n"
                + "  <t key=\"lt.breaks\" text=\"one\\ntwo\\n\\nthree\\\\n\"/>\n"
                + "</texts>");
            Assert.AreEqual("second first", LocalizedText.LookupText("lt.order"));
            Assert.AreEqual("kept", LocalizedText.LookupText("lt.more"));
            Assert.AreEqual("one\ntwo\n\nthree\\\n", LocalizedText.LookupText("lt.breaks"));
            List<ScriptLog.Line> warnings = Warnings(() => Assert.IsNull(LocalizedText.LookupText("lt.bare")));
            CollectionAssert.IsEmpty(warnings, "an entry without text is no miss");
            Assert.AreEqual("lt.bare", LocalizedText.GetEntry("lt.bare").key);
            Assert.AreEqual("", LocalizedText.LookupText("lt.child"));
            Assert.AreSame(LocalizedText.Instance, LocalizedText.Instance);
        }

        [Test]
        public void ALaterFileReplacesItsKeysAndKeepsTheOthers()
        {
            LocalizedText.ParseTable(Table(Entry("lt.first.only", "one"), Entry("lt.both", "old")));
            LocalizedText.ParseTable(Table(Entry("lt.both", "new"), Entry("lt.both", "newer")));
            Assert.AreEqual("one", LocalizedText.LookupText("lt.first.only"));
            Assert.AreEqual("newer", LocalizedText.LookupText("lt.both"));
            LocalizedText.ParseTable("");
            LocalizedText.ParseTable(null);
            Assert.AreEqual("newer", LocalizedText.LookupText("lt.both"));
        }

        [Test]
        public void FormatFillsNumberedPlaceholders()
        {
            LocalizedText.ParseTable(Table(Entry("lt.format", "{0} apples for {1}"), "<t key=\"lt.format.bare\"/>"));
            Assert.AreEqual("3 apples for 5", LocalizedText.Format("lt.format", 3, 5));
            string text = null;
            Assert.AreEqual(1, Warnings(() => text = LocalizedText.Format("lt.format.unknown", 3, 5)).Count);
            Assert.AreEqual("", text);
            Assert.AreEqual("", LocalizedText.Format("lt.format.bare", 1));
        }

        [Test]
        public void MalformedTablesRaiseAndKeepWhatWasStored()
        {
            Assert.Throws<XmlException>(() => LocalizedText.ParseTable(
                "<!DOCTYPE texts [<!ENTITY big \"expanded\">]><texts>" + Entry("lt.dtd", "&big;") + "</texts>"));
            Assert.AreEqual("", LocalizedText.LookupText("lt.dtd"));
            Assert.Throws<XmlException>(() => LocalizedText.ParseTable(Table(Entry("lt.before", "stored")) + "<trailing/>"));
            Assert.AreEqual("", LocalizedText.LookupText("lt.before"), "the document is read whole before entries are stored");
        }

        [Test]
        public void MutatedTablesEitherLoadOrRaiseAnXmlError()
        {
            string seed = Table(Entry("lt.m.a", "x\\ny"), Entry("lt.m.b", "{0}"), "<!-- c -->", Entry("lt.m.c", "é"));
            int loaded = 0;
            foreach (string text in SeededMutations.Of(seed, "<>/=\"' !-&;tkey", 3000, 7))
            {
                try
                {
                    LocalizedText.ParseTable(text);
                    loaded++;
                }
                catch (XmlException)
                {
                }
            }
            Assert.Greater(loaded, 100);
        }

        [Test]
        public void AccessorsReadTheTableAsItIsNow()
        {
            Assert.AreEqual("", LocalLang.DONATE.Text1079);
            LocalizedText.ParseTable(Table(Entry("DONATE.1079", "thanks"), Entry("A.0001", "first")));
            Assert.AreEqual("thanks", LocalLang.DONATE.Text1079);
            Assert.AreEqual("first", LocalLang.A.Text0001);
            LocalizedText.ParseTable(Table("<t key=\"Common.0980\"/>"));
            Assert.IsNull(LocalLang.Common.Text0980);
        }

        [Test]
        public void TheNumberedAccessorCyclesThroughSixKeys()
        {
            var entries = new List<string>();
            for (int i = 0; i <= 6; i++)
                entries.Add(Entry("Shop.0186." + i, "text " + i));
            entries.Add(Entry("Shop.0186.-1", "minus one"));
            LocalizedText.ParseTable(Table(entries.ToArray()));
            Assert.AreEqual("text 1", LocalLang.Shop.Text0186(1));
            Assert.AreEqual(LocalLang.Shop.Text0186(1), LocalLang.Shop.Text0186(7));
            Assert.AreEqual("text 6", LocalLang.Shop.Text0186(6));
            Assert.AreEqual(LocalLang.Shop.Text0186(6), LocalLang.Shop.Text0186(12));
            Assert.AreEqual("text 0", LocalLang.Shop.Text0186(0));
            Assert.AreEqual("minus one", LocalLang.Shop.Text0186(-1));
            Assert.AreEqual("text 1", LocalLang.Shop.Text0186(-5));
        }

        [Test]
        public void TheAccessorsAreNumberedOneToTenSeventyNineInTheirGroups()
        {
            string[] groups = { "A", "Shop", "StreetUI", "Street", "MainUI", "ShowTime", "PetBirth", "MiniGames", "Beauty",
                "MagicalChest", "RACE", "Common", "BATH", "BroadJump", "TRADE", "DONATE" };
            Type[] nested = typeof(LocalLang).GetNestedTypes();
            Assert.AreEqual(groups.Length, nested.Length);
            int expected = 1;
            foreach (string name in groups)
            {
                Type group = typeof(LocalLang).GetNestedType(name);
                Assert.AreEqual(name != "Common", group.IsValueType, name);
                var numbers = new List<int>();
                foreach (MemberInfo member in group.GetMembers(BindingFlags.Public | BindingFlags.Static))
                    if (member.Name.StartsWith("Text") && member.Name.Length == 8)
                        numbers.Add(int.Parse(member.Name.Substring(4)));
                numbers.Sort();
                foreach (int number in numbers)
                    Assert.AreEqual(expected++, number, name);
            }
            Assert.AreEqual(1080, expected);
            Assert.AreEqual(799, int.Parse(typeof(LocalLang.Beauty).GetProperties()[0].Name.Substring(4)));
        }
    }
}
