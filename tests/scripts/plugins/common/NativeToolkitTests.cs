// The native bridge into the executable's plug-in commands, the packed-code
// decoders, the platform stubs and the pay order record.
using System;
using System.IO;
using System.Reflection;
using System.Text.RegularExpressions;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class NativeToolkitTests
    {
        static string Member(string json, string name)
        {
            Match match = Regex.Match(json, "^\\{\"" + name + "\":\"([^\"]*)\"\\}$");
            Assert.IsTrue(match.Success, json);
            return match.Groups[1].Value;
        }

        [Test]
        public void TheDeviceIdentifierIsKeptInItsFile()
        {
            string first = Member(NativeToolkit.SendCommandForResult("id", "{\"method\":\"getMiei\"}"), "miei");
            StringAssert.IsMatch("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$", first);
            Assert.AreEqual(first, Member(NativeToolkit.SendCommandForResult("again", "{\"method\": \"getMiei\", \"x\": 1}"), "miei"));
            string path = Environment.GetEnvironmentVariable("NORVA_DEVICE_ID_PATH");
            Assert.AreEqual(first + "\n", File.ReadAllText(path));
        }

        [Test]
        public void TheSystemLanguageIsThePreferredOne()
        {
            Assert.AreEqual("fr-CA", Member(NativeToolkit.SendCommandForResult("lang", "{\"method\":\"getSysLanguage\"}"), "systemLanguage"));
        }

        [TestCase("{\"method\":\"noSuchCommand\"}")]
        [TestCase("{\"method\": 7}")]
        [TestCase("not json")]
        [TestCase("[\"getMiei\"]")]
        [TestCase("")]
        public void OtherTextsAnswerNothing(string json)
        {
            Assert.IsNull(NativeToolkit.SendCommandForResult("label", json));
            NativeToolkit.SendCommand("label", json);
        }

        [Test]
        public void PackedCodeFields()
        {
            Assert.AreEqual(18, PackedCode.Field12OfHex("12345"));
            Assert.AreEqual(0x45, PackedCode.LowByteOfHex(" 12345 "));
            Assert.Throws<FormatException>(() => PackedCode.Field12OfHex("0x12345"));
            Assert.Throws<OverflowException>(() => PackedCode.LowByteOfHex("123456789"));
            Assert.AreEqual(7, PackedCode.HighField(unchecked((int)0xF0000000)));
            Assert.AreEqual(0, PackedCode.HighField(unchecked((int)0x80000000)));
            Assert.AreEqual(0xAB, PackedCode.Field20(unchecked((int)0xFABCDEF1)));
            Assert.AreEqual(0xCD, PackedCode.Field12(unchecked((int)0xFABCDEF1)));
            Assert.AreEqual(0xF1, PackedCode.LowByte(unchecked((int)0xFABCDEF1)));
        }

        [Test]
        public void PlatformQueriesAnswerNo()
        {
            Assert.IsFalse(PlatformGate.Query1() || PlatformGate.Query2() || PlatformGate.Query3());
            Assert.IsFalse(PlatformGate.Query4(1) || PlatformGate.Query5(null));
            PlatformGate.Command1();
        }

        [Test]
        public void ANewPayOrderHasTwelveEmptyTexts()
        {
            var order = new PayInfo();
            int texts = 0;
            foreach (FieldInfo field in typeof(PayInfo).GetFields())
                if (field.FieldType == typeof(string))
                {
                    Assert.AreEqual("", field.GetValue(order), field.Name);
                    texts++;
                }
            Assert.AreEqual(12, texts);
            Assert.AreEqual(0f, order.price);
            Assert.AreEqual(0, order.count);
        }
    }
}
