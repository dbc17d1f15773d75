// Dump texts, their indented form and the hex dump.
using System;
using System.Linq;
using Mpx.Entities.Data;
using Mpx.Exceptions;
using Mpx.Util;
using NUnit.Framework;

namespace NetClientTests
{
    [TestFixture]
    public class DumpFormatterTests
    {
        [Test]
        public void ContainerDumps()
        {
            Assert.AreEqual("{}", new MpDataObject().GetDump(false));
            var obj = new MpDataObject();
            obj.PutInt("a", 7);
            Assert.AreEqual("{(int) a: 7}", obj.GetDump(false));
            obj.PutNull("n");
            var array = new MpDataArray();
            array.AddNull(); array.AddShortArray(new short[] { 1, 2 }); array.AddMpObject(new MpDataObject());
            obj.PutMpArray("l", array);
            Assert.AreEqual("{(int) a: 7;(null) n: ;(mparray) l: {(null) NULL;(shortarray) [1,2];(mpobject) {}}}", obj.GetDump(false));
        }

        [Test]
        public void PrettyPrint()
        {
            Assert.AreEqual("\n\t\n", MpDumpFormatter.PrettyPrint("{}"));
            Assert.AreEqual("\n\ta\n\tb\n\t\tc\n\t\n", MpDumpFormatter.PrettyPrint("{a;b{c}}"));
            var first = Assert.Throws<MpError>(() => MpDumpFormatter.PrettyPrint("{}}"));
            var second = Assert.Throws<MpError>(() => MpDumpFormatter.PrettyPrint("{{}"));
            Assert.AreNotEqual(first.Message, second.Message);
            Assert.AreEqual("", MpDumpFormatter.GetFormatTabs(0));
            Assert.AreEqual("\t\t", MpDumpFormatter.GetFormatTabs(2));
        }

        [Test]
        public void HexDumpLines()
        {
            var bytes = new byte[17];
            bytes[0] = 32; bytes[1] = 127; bytes[2] = 33; bytes[3] = 0xAB;
            string dump = MpDumpFormatter.HexDump(new ByteArray(bytes));
            var lines = dump.Split('\n');
            Assert.AreEqual("Binary size: 17", lines[0]);
            Assert.AreEqual("20 7F 21 AB 00 00 00 00 00 00 00 00 00 00 00 00 \t..!.............", lines[1]);
            Assert.AreEqual("00 " + string.Concat(Enumerable.Repeat("   ", 15)) + "\t." + new string(' ', 15), lines[2]);
            Assert.AreEqual("", lines[3]);
            Assert.AreEqual("Binary size: 0\n", MpDumpFormatter.HexDump(new ByteArray()));
        }

        [Test]
        public void HexDumpLimit()
        {
            string full = MpDumpFormatter.HexDump(new ByteArray(new byte[1024]));
            Assert.AreEqual(1 + 64, full.Split('\n').Length - 1);
            string refused = MpDumpFormatter.HexDump(new ByteArray(new byte[1025]));
            StringAssert.StartsWith("Binary size: 1025\n", refused);
            StringAssert.Contains("1024", refused);
            Assert.AreEqual(1, refused.Split('\n').Length - 1);
        }
    }
}
