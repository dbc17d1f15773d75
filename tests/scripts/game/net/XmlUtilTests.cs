// The XML helpers: the byte-order mark, refused DTDs and entities, node helpers,
// attribute binding, and the named instance registry.
using System;
using System.Collections.Generic;
using System.IO;
using System.Xml;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class XmlUtilTests
    {
        public class Record
        {
            [XmlField(Name = "id", IsKey = true)]
            public string id;
            [XmlField(Name = "name")]
            public string name;
            [XmlField(Name = "title")]
            public string Title { get; set; }
            public string untouched = "kept";
        }

        public class Made
        {
            public static int count;
            public Made() { count++; }
        }

        [Test]
        public void TheByteOrderMarkIsSkipped()
        {
            XmlElement root = XmlUtil.LoadXml("\uFEFF<table><row id=\"1\"/><!-- c --><row id=\"2\"/></table>");
            Assert.AreEqual("table", root.Name);
            XmlNodeList nodes = XmlUtil.LoadXmlNodes("\uFEFF<table><row id=\"1\"/><!-- c --><row id=\"2\"/></table>");
            Assert.AreEqual(3, nodes.Count);
            Assert.AreEqual(XmlNodeType.Comment, nodes[1].NodeType);
        }

        [TestCase("<!DOCTYPE t [<!ENTITY e \"boom\">]><t>&e;</t>")]
        [TestCase("<!DOCTYPE t SYSTEM \"/etc/passwd\"><t/>")]
        [TestCase("<t>&undeclared;</t>")]
        [TestCase("<t><u></t>")]
        [TestCase("")]
        public void DtdsAndMalformedTextRaise(string text)
        {
            Assert.Throws<XmlException>(() => XmlUtil.LoadXml(text));
        }

        [Test]
        public void NodeHelpers()
        {
            XmlElement root = XmlUtil.LoadXml("<t><a k=\"v\"/><a/><b/></t>");
            Assert.AreEqual(2, XmlUtil.SelectNodes(root, "a").Count);
            List<ScriptLog.Line> lines = ScriptLog.Lines(() => Assert.IsNull(XmlUtil.SelectNodes(null, "a")));
            Assert.AreEqual(1, lines.Count);
            Assert.AreEqual(LogType.Log, lines[0].type);
            Assert.AreEqual("v", XmlUtil.GetAttributeText(root.FirstChild, "k"));
            Assert.IsNull(XmlUtil.GetAttributeText(root.FirstChild, "missing"));
            Assert.IsNull(XmlUtil.GetAttributeText(null, "k"));
            Assert.IsNull(XmlUtil.GetAttributeText(root.OwnerDocument.CreateTextNode("x"), "k"));
        }

        [Test]
        public void AttributesBindToMarkedMembersByName()
        {
            XmlElement root = XmlUtil.LoadXml("<t><r name=\"Bo\" other=\"x\" id=\"7\" title=\"Sir\"><name>child</name></r><q/></t>");
            var record = new Record();
            string key;
            XmlUtil.BindAttributes(root.FirstChild, record, out key);
            Assert.AreEqual("7", key);
            Assert.AreEqual("7", record.id);
            Assert.AreEqual("Bo", record.name);
            Assert.AreEqual("Sir", record.Title);
            Assert.AreEqual("kept", record.untouched);
            var empty = new Record();
            XmlUtil.BindAttributes(root.LastChild, empty, out key);
            Assert.IsNull(key);
            Assert.IsNull(empty.name);
        }

        [Test]
        public void TheCacheMakesOneInstancePerName()
        {
            TypeRegistry.Register("made", typeof(Made));
            Assert.AreEqual(typeof(Made), TypeRegistry.GetType("made"));
            Assert.IsNull(TypeRegistry.GetType("nothing"));
            Made.count = 0;
            Made first = InstanceCache.Get<Made>("made");
            Assert.AreSame(first, InstanceCache.Get<Made>("made"));
            Assert.AreEqual(1, Made.count);
            Assert.IsNull(InstanceCache.Get<Made>("nothing"));
            var given = new Record();
            InstanceCache.Add("given", given);
            Assert.AreSame(given, InstanceCache.Get<Record>("given"));
            Assert.Throws<InvalidCastException>(() => InstanceCache.Get<Made>("given"));
            InstanceCache.Reset();
            Assert.Throws<NullReferenceException>(() => InstanceCache.Get<Made>("made"));
        }
    }
}
