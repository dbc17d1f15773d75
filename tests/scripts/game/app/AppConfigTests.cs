// The configuration record: its defaults and the loading of the configuration XML.
using System;
using System.Xml;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class AppConfigTests
    {
        static string Element(string key, string value)
        {
            return "<" + key + " " + GameProtocolTable.ConfigValueAttribute + "=\"" + value + "\"/>";
        }

        static string Document(params string[] elements) { return "<config>" + string.Concat(elements) + "</config>"; }

        static AppConfig Loaded(string text)
        {
            var holder = new ConfigHolder();
            holder.LoadFromXml(text);
            return holder.Config;
        }

        [Test]
        public void DefaultsBeforeAnyLoad()
        {
            AppConfig config = new ConfigHolder().Config;
            Assert.AreEqual(1, config.contentSubFolderNumber);
            Assert.AreEqual(6, config.systemLanguage);
            Assert.AreEqual(60, config.setting19);
            Assert.AreEqual("", config.pricePrefix);
            Assert.AreEqual("", config.setting15);
            Assert.IsNull(config.contentFolder);
            Assert.AreEqual(0, config.resourceVersion);
            Assert.AreSame(ConfigHolder.Instance, ConfigHolder.Instance);
            config.SetExtra("x", "1");
            config.SetExtra("x", "2");
            Assert.AreEqual("2", config.GetExtra("x"));
            Assert.IsNull(config.GetExtra("y"));
        }

        [Test]
        public void SettingsFillTheirFields()
        {
            AppConfig config = Loaded(Document(
                Element(GameProtocolTable.ConfigKey2, "content"),
                Element(GameProtocolTable.ConfigKey3, "http://127.0.0.1:8000/res/"),
                Element(GameProtocolTable.ConfigKey10, "42"),
                Element(GameProtocolTable.ConfigKey14, "TW"),
                Element(GameProtocolTable.ConfigKey16, "$"),
                Element(GameProtocolTable.ConfigKey18, "store"),
                Element(GameProtocolTable.ConfigKey19, "30"),
                Element(GameProtocolTable.ConfigKey20, "1.20.3"),
                Element(GameProtocolTable.ConfigKey21, "ff"),
                Element(GameProtocolTable.ConfigKey8, "8"),
                Element(GameProtocolTable.ConfigKey25, "last"),
                Element("NotAKey", "ignored"),
                "<" + GameProtocolTable.ConfigKey0 + "/>"));
            Assert.AreEqual("content", config.contentFolder);
            Assert.AreEqual("http://127.0.0.1:8000/res/", config.resourceDir);
            Assert.AreEqual(42, config.resourceVersion);
            Assert.AreEqual("tw", config.contentSubFolder, "lower-cased");
            Assert.AreEqual(3, config.contentSubFolderNumber, "the second code");
            Assert.AreEqual("$", config.pricePrefix);
            Assert.AreEqual("store", config.channel);
            Assert.AreEqual(30, config.setting19);
            Assert.AreEqual("1.20.3", config.versionText);
            Assert.AreEqual(1203, config.versionNumber);
            Assert.AreEqual(255, config.configNumber);
            Assert.AreEqual(8, config.setting8);
            Assert.AreEqual("last", config.setting25);
            Assert.IsNull(config.setting0, "an element without a value is skipped");
        }

        [TestCase(0, 1)]
        [TestCase(1, 3)]
        [TestCase(2, 2)]
        [TestCase(3, 4)]
        [TestCase(4, 5)]
        [TestCase(5, 7)]
        [TestCase(6, 8)]
        public void EachCodeHasItsNumber(int code, int number)
        {
            string[] codes = { GameProtocolTable.SubFolderCode0, GameProtocolTable.SubFolderCode1, GameProtocolTable.SubFolderCode2,
                GameProtocolTable.SubFolderCode3, GameProtocolTable.SubFolderCode4, GameProtocolTable.SubFolderCode5,
                GameProtocolTable.SubFolderCode6 };
            Assert.AreEqual(number, Loaded(Document(Element(GameProtocolTable.ConfigKey14, codes[code]))).contentSubFolderNumber);
        }

        [Test]
        public void EmptyValuesAndRepeatedLoads()
        {
            var holder = new ConfigHolder();
            string text = Document(Element(GameProtocolTable.ConfigKey8, "5"), Element(GameProtocolTable.ConfigKey10, "9"),
                Element(GameProtocolTable.ConfigKey14, "zz"));
            holder.LoadFromXml(text);
            holder.LoadFromXml(text);
            Assert.AreEqual(5, holder.Config.setting8);
            Assert.AreEqual(1, holder.Config.contentSubFolderNumber, "an unknown code keeps the number");
            holder.LoadFromXml(Document(Element(GameProtocolTable.ConfigKey8, ""), Element(GameProtocolTable.ConfigKey10, ""),
                Element(GameProtocolTable.ConfigKey10, "11")));
            Assert.AreEqual(5, holder.Config.setting8, "an empty key-8 value keeps the field");
            Assert.AreEqual(11, holder.Config.resourceVersion, "a later element wins");
            holder.LoadFromXml(Document(Element(GameProtocolTable.ConfigKey10, "")));
            Assert.AreEqual(0, holder.Config.resourceVersion);
            holder.LoadFromXml("");
            holder.LoadFromXml(null);
            Assert.AreEqual(5, holder.Config.setting8);
        }

        [Test]
        public void ANodeThatIsNoElementEndsTheLoad()
        {
            var holder = new ConfigHolder();
            Assert.Throws<InvalidCastException>(() => holder.LoadFromXml(Document(Element(GameProtocolTable.ConfigKey18, "early"),
                "<!-- note -->", Element(GameProtocolTable.ConfigKey2, "late"))));
            Assert.AreEqual("early", holder.Config.channel);
            Assert.IsNull(holder.Config.contentFolder);
            Assert.Throws<XmlException>(() => holder.LoadFromXml("<!DOCTYPE c [<!ENTITY e \"x\">]><config/>"));
        }
    }
}
