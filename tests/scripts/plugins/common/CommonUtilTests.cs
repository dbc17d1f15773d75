// The shared utilities: lenient parsing, typed table reads, joins and splits,
// dates on a stepped clock, validators, bytes, the cipher and the distance.
using System;
using System.Collections;
using System.IO;
using System.Security.Cryptography;
using System.Text;
using NUnit.Framework;
using NorvaEngine;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class CommonUtilTests
    {
        Func<DateTime> savedClock;

        [SetUp]
        public void SaveClock() { savedClock = CommonUtil.LocalClock; }

        [TearDown]
        public void RestoreClock() { CommonUtil.LocalClock = savedClock; }

        static void ClockAt(int hour, int minute)
        {
            var at = new DateTime(2025, 3, 14, hour, minute, 0, DateTimeKind.Local);
            CommonUtil.LocalClock = () => at;
        }

        [TestCase(null, 0)]
        [TestCase("", 0)]
        [TestCase("x", 0)]
        [TestCase(" 42 ", 42)]
        [TestCase("-7", -7)]
        [TestCase("99999999999", 0)]
        [TestCase("1.5", 0)]
        public void ParseIntIsLenient(string text, int expected) { Assert.AreEqual(expected, CommonUtil.ParseInt(text)); }

        [Test]
        public void ParseLongLetsBadTextThrough()
        {
            Assert.AreEqual(0L, CommonUtil.ParseLong(null));
            Assert.AreEqual(0L, CommonUtil.ParseLong(""));
            Assert.AreEqual(1152921504606846977L, CommonUtil.ParseLong(" 1152921504606846977 "));
            Assert.Throws<FormatException>(() => CommonUtil.ParseLong("x"));
            Assert.Throws<OverflowException>(() => CommonUtil.ParseLong("99999999999999999999"));
        }

        [Test]
        public void TheOtherParsers()
        {
            Assert.AreEqual(0u, CommonUtil.ParseUInt("-1"));
            Assert.AreEqual(7u, CommonUtil.ParseUInt("7"));
            Assert.AreEqual(0ul, CommonUtil.ParseULong("x"));
            Assert.AreEqual(18446744073709551615ul, CommonUtil.ParseULong("18446744073709551615"));
            Assert.AreEqual(1.5f, CommonUtil.ParseFloat(" 1.5 "));
            Assert.AreEqual(1500f, CommonUtil.ParseFloat("1,500"));
            Assert.AreEqual(0f, CommonUtil.ParseFloat("1e39"));
            Assert.AreEqual(0f, CommonUtil.ParseFloat("x"));
            Assert.AreEqual(255, CommonUtil.ParseHexInt(" ff "));
            Assert.AreEqual(-1, CommonUtil.ParseHexInt("FFFFFFFF"));
            Assert.Throws<FormatException>(() => CommonUtil.ParseHexInt("0x12"));
            Assert.Throws<OverflowException>(() => CommonUtil.ParseHexInt("100000000"));
            Assert.IsTrue(CommonUtil.IsTrueText(CommonUtil.TrueMarker));
            Assert.IsFalse(CommonUtil.IsTrueText("true"));
        }

        [Test]
        public void VectorsNeedExactlyTheirPieces()
        {
            Assert.AreEqual(new Vector3(1f, 2.5f, -3f), CommonUtil.ParseVector3("(1, 2.5, -3)"));
            Assert.AreEqual(Vector3.zero, CommonUtil.ParseVector3("1,2"));
            Assert.AreEqual(Vector3.zero, CommonUtil.ParseVector3(null));
            Assert.AreEqual(new Vector2(4f, 5f), CommonUtil.ParseVector2("4,5"));
            Assert.AreEqual(new Vector2(0f, 0f), CommonUtil.ParseVector2("4,5,6"));
        }

        static Hashtable Table(params object[] pairs)
        {
            var table = new Hashtable();
            for (int i = 0; i < pairs.Length; i += 2)
                table[pairs[i]] = pairs[i + 1];
            return table;
        }

        [Test]
        public void TypedReadsConvertByTheRequestedType()
        {
            Hashtable table = Table("x", "x", "n", 5, "t", true, "one", "1", "zero", "0", "word", "true",
                "v2", "1,2", "v3", "(1, 2, 3)", "v4", "1,2,3,4", "big", "1152921504606846977", "f", "2.5");
            Assert.AreEqual(0, CommonUtil.GetValue(table, "x", 7), "an unparsable int gives 0");
            Assert.AreEqual(7L, CommonUtil.GetValue(table, "x", 7L), "an unparsable long gives the default");
            Assert.AreEqual(7f, CommonUtil.GetValue(table, "x", 7f), "an unparsable float gives the default");
            Assert.IsNull(CommonUtil.GetValue(table, "n", "default"), "a stored number is no text");
            Assert.AreEqual(5, CommonUtil.GetValue<int>(table, "n"));
            Assert.AreEqual(1152921504606846977L, CommonUtil.GetValue<long>(table, "big"));
            Assert.AreEqual(1152921504606846977ul, CommonUtil.GetValue<ulong>(table, "big"));
            Assert.AreEqual(2.5f, CommonUtil.GetValue<float>(table, "f"));
            Assert.IsTrue(CommonUtil.GetValue<bool>(table, "t"));
            Assert.IsTrue(CommonUtil.GetValue<bool>(table, "one"));
            Assert.IsFalse(CommonUtil.GetValue(table, "zero", true));
            Assert.IsFalse(CommonUtil.GetValue(table, "word", true));
            Assert.AreEqual(Vector3.zero, CommonUtil.GetValue(table, "v2", Vector3.one));
            Assert.AreEqual(Vector3.zero, CommonUtil.GetValue(table, "v4", Vector3.one));
            Assert.AreEqual(new Vector3(1f, 2f, 3f), CommonUtil.GetValue(table, "v3", Vector3.one));
            Assert.AreEqual(DateTime.MinValue, CommonUtil.GetValue(table, "n", DateTime.Now), "a non-text date");
            var list = new ArrayList();
            Assert.AreSame(list, CommonUtil.GetValue<ArrayList>(Table("l", list), "l"));
            Assert.IsNull(CommonUtil.GetValue<ArrayList>(table, "x"));
            Assert.IsNull(CommonUtil.GetValue<Hashtable>(table, "x"));
            Assert.AreEqual(3, CommonUtil.GetValue(Table("o", 3), "o", (object)9));
        }

        [Test]
        public void MissingValuesGiveTheDefaultForEveryType()
        {
            foreach (Hashtable table in new[] { null, Table(), Table("k", null) })
            {
                Assert.AreEqual(7, CommonUtil.GetValue(table, "k", 7));
                Assert.AreEqual(7L, CommonUtil.GetValue(table, "k", 7L));
                Assert.AreEqual(7ul, CommonUtil.GetValue(table, "k", 7ul));
                Assert.AreEqual(7f, CommonUtil.GetValue(table, "k", 7f));
                Assert.IsTrue(CommonUtil.GetValue(table, "k", true));
                Assert.AreEqual("d", CommonUtil.GetValue(table, "k", "d"));
                Assert.AreEqual(Vector3.one, CommonUtil.GetValue(table, "k", Vector3.one));
                Assert.AreEqual(DateTime.MaxValue, CommonUtil.GetValue(table, "k", DateTime.MaxValue));
                Assert.AreEqual(0, CommonUtil.GetValue<int>(table, "k"));
                Assert.AreEqual("", CommonUtil.GetBase64Value(table, "k"));
            }
        }

        [Test]
        public void SplitsKeepEmptyPiecesAndJoinsEndInTheirSeparator()
        {
            CollectionAssert.AreEqual(new[] { "a", "", "b" }, CommonUtil.SplitString("a,,b", ','));
            CollectionAssert.AreEqual(new[] { "a", "" }, CommonUtil.SplitString("a,", ','));
            CollectionAssert.IsEmpty(CommonUtil.SplitString("", ','));
            Assert.IsNull(CommonUtil.SplitString(null, ','));
            string i = CommonUtil.InnerSeparator, o = CommonUtil.OuterSeparator;
            Assert.AreEqual("k1" + i + "v1" + o + "k2" + i + "v2" + o, CommonUtil.JoinPairs("k1", "v1", "k2", "v2"));
            Assert.AreEqual("k1" + i, CommonUtil.JoinPairs("k1"));
            Assert.AreEqual("", CommonUtil.JoinWithSeparator("|"));
            Assert.AreEqual("", CommonUtil.JoinWithSeparator("|", null));
            Assert.AreEqual("x|", CommonUtil.JoinWithSeparator("|", "x"));
            Assert.AreEqual("1|||", CommonUtil.JoinWithSeparator("|", 1, null, ""));
            Assert.AreEqual("a" + i + "b" + i, CommonUtil.JoinWithInnerSeparator("a", "b"));
            Assert.AreEqual("a" + o, CommonUtil.JoinWithOuterSeparator("a"));
            Assert.AreEqual("", CommonUtil.Concat(null));
            Assert.AreEqual("a5b", CommonUtil.Concat("a", 5, null, "b"));
            CollectionAssert.AreEqual(new[] { "a", "b", "c" }, CommonUtil.ConcatStringArrays(new[] { "a" }, new[] { "b", "c" }));
            CollectionAssert.AreEqual(new[] { "a", "z" }, CommonUtil.AppendToStringArray(new[] { "a" }, "z"));
        }

        [Test]
        public void TextHelpers()
        {
            Assert.IsFalse(CommonUtil.EqualsIgnoreCase(null, "a"));
            Assert.IsFalse(CommonUtil.EqualsIgnoreCase("a", null));
            Assert.IsTrue(CommonUtil.EqualsIgnoreCase("PeT", "pEt"));
            Assert.IsTrue(CommonUtil.ContainsLatinLetter("12Q"));
            Assert.IsFalse(CommonUtil.ContainsLatinLetter("12é"));
            Assert.AreEqual("ab", CommonUtil.StripSixPerEmSpaces("a\u2006b\u2006"));
            Assert.AreEqual("ff", CommonUtil.IntToBaseText(255, 16));
            Assert.AreEqual("101", CommonUtil.IntToBaseText(5, 2));
            Assert.Throws<ArgumentException>(() => CommonUtil.IntToBaseText(5, 3));
            Assert.AreEqual("12", CommonUtil.FormatInt(12));
            Assert.AreEqual("1.25", CommonUtil.FloatToText(1.25f));
            Assert.AreEqual("a-3", CommonUtil.Format("{0}-{1}", "a", 3));
            StringAssert.IsMatch("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$", CommonUtil.NewGuidText());
        }

        [Test]
        public void Base64AcceptsPlainOrEncodedFields()
        {
            Assert.AreEqual("not base64!", CommonUtil.DecodeBase64("not base64!"));
            Assert.AreEqual("", CommonUtil.DecodeBase64(""));
            Assert.AreEqual("", CommonUtil.DecodeBase64(null));
            Assert.AreEqual("", CommonUtil.DecodeBase64(Convert.ToBase64String(new byte[0])));
            Assert.AreEqual("Grüße", CommonUtil.DecodeBase64(CommonUtil.EncodeBase64("Grüße")));
            Assert.AreEqual("R3LDvMOfZQ==", CommonUtil.EncodeBase64("Grüße"));
            Assert.AreEqual("", CommonUtil.EncodeBase64(null));
            Assert.AreEqual("", CommonUtil.DecodeBase64Object(null));
            Assert.AreEqual("12", CommonUtil.DecodeBase64Object(CommonUtil.EncodeBase64Object(12)));
            Assert.AreEqual("x", CommonUtil.GetBase64Value(Table("k", CommonUtil.EncodeBase64("x")), "k"));
        }

        [Test]
        public void UrlAndUnicodeEscapes()
        {
            Assert.AreEqual("a b&é/", CommonUtil.UrlDecode(CommonUtil.UrlEncode("a b&é/")));
            Assert.AreEqual("", CommonUtil.UrlEncode(null));
            Assert.AreEqual("", CommonUtil.UrlDecode(""));
            Assert.AreEqual("Aé", CommonUtil.UnescapeUnicode("prefix\\u0041\\u00e9"));
            Assert.Throws<FormatException>(() => CommonUtil.UnescapeUnicode("\\u00zz"));
            Assert.AreEqual("é€", CommonUtil.UnescapeUnicodeMatches("x\\u00E9 y \\u20ac z"));
        }

        [Test]
        public void ByteHelpers()
        {
            CollectionAssert.AreEqual(new byte[] { 4, 3, 2, 1 }, CommonUtil.IntToBytes(0x01020304));
            Assert.AreEqual(-2, CommonUtil.BytesToInt(CommonUtil.IntToBytes(-2)));
            Assert.AreEqual(0x01020304, CommonUtil.BytesToIntAt(new byte[] { 9, 4, 3, 2, 1 }, 1));
            Assert.Throws<IndexOutOfRangeException>(() => CommonUtil.BytesToInt(new byte[3]));
            Assert.Throws<IndexOutOfRangeException>(() => CommonUtil.BytesToIntAt(new byte[5], 2));
            CollectionAssert.AreEqual(new byte[] { 2, 3 }, CommonUtil.SubBytes(new byte[] { 1, 2, 3, 4 }, 1, 2));
            CollectionAssert.IsEmpty(CommonUtil.SubBytes(new byte[] { 1, 2 }, 1, 2));
            CollectionAssert.IsEmpty(CommonUtil.SubBytes(new byte[] { 1, 2 }, 0, 0));
            Assert.AreEqual("é", CommonUtil.SubBytesToString(new byte[] { 0x41, 0xC3, 0xA9 }, 1, 2));
            Assert.AreEqual("é", CommonUtil.BytesToStringWithEncoding(new byte[] { 0xE9 }, "iso-8859-1"));
            Assert.AreEqual("", CommonUtil.BytesToString(new byte[0]));
            CollectionAssert.AreEqual(new byte[] { 0xC3, 0xA9 }, CommonUtil.StringToBytes("é"));
            CollectionAssert.AreEqual(new byte[] { 0, 0, 0x80, 0x3F, 0, 0, 0, 0xC0 }, CommonUtil.FloatsToBytes(new[] { 1f, -2f }));
            CollectionAssert.AreEqual(new byte[] { 1, 2, 3 }, CommonUtil.ConcatBytes(new byte[] { 1 }, new byte[] { 2, 3 }));
            byte[] one = { 5 };
            Assert.AreSame(one, CommonUtil.ConcatAllBytes(one));
            CollectionAssert.AreEqual(new byte[] { 5, 6 }, CommonUtil.ConcatAllBytes(one, new byte[] { 6 }));
            CollectionAssert.IsEmpty(CommonUtil.ConcatAllBytes());
        }

        [Test]
        public void DatesFollowTheLocalClock()
        {
            ClockAt(7, 0);
            Assert.IsTrue(CommonUtil.IsDaytime());
            ClockAt(17, 59);
            Assert.IsTrue(CommonUtil.IsDaytime());
            Assert.AreEqual("09:05:00", CommonUtil.FriendlyDateText("2025-03-14 09:05:00"));
            Assert.AreEqual("2024-03-14 09:05", CommonUtil.FriendlyDateText("2024-03-14 09:05:00"));
            Assert.AreEqual(null, CommonUtil.FriendlyDateText(null));
            ClockAt(6, 59);
            Assert.IsFalse(CommonUtil.IsDaytime());
            ClockAt(18, 0);
            Assert.IsFalse(CommonUtil.IsDaytime());
            Assert.AreEqual(DateTime.MinValue, CommonUtil.ParseDateTime("not a date"));
            Assert.AreEqual(DateTime.MinValue, CommonUtil.ParseDateTime(null));
            Assert.AreEqual(new DateTime(2025, 1, 2, 3, 4, 5), CommonUtil.ParseDateTime("  2025-01-02   03:04:05 "));
            Assert.IsTrue(CommonUtil.IsSameDay(new DateTime(2025, 5, 1, 0, 0, 0), new DateTime(2025, 5, 1, 23, 59, 59)));
            Assert.IsFalse(CommonUtil.IsSameDay(new DateTime(2024, 5, 1), new DateTime(2025, 5, 1)));
            Assert.AreEqual("2025", CommonUtil.FormatDateTime(new DateTime(2025, 5, 1), "yyyy"));
            Assert.AreEqual(CommonUtil.LocalClock().ToString(), CommonUtil.NowText());
        }

        [Test]
        public void RandomFloatTakesHundredthsBelowTheEnd()
        {
            for (int i = 0; i < 2000; i++)
            {
                float value = CommonUtil.RandomFloat(10f, 1f);
                Assert.That(value >= 10f && value < 11f, value.ToString());
                Assert.AreEqual(Math.Round(value, 2), value, 1e-4);
                int range = CommonUtil.RandomRange(3, 5);
                Assert.That(range == 3 || range == 4);
            }
            Assert.AreEqual(0, CommonUtil.RandomInt(0));
            Assert.AreEqual(3, CommonUtil.RandomRange(3, 3));
            Assert.Throws<ArgumentOutOfRangeException>(() => CommonUtil.RandomInt(-1));
            Assert.Throws<ArgumentOutOfRangeException>(() => CommonUtil.RandomRange(5, 3));
        }

        [TestCase("ann@mail.com", true)]
        [TestCase("a.n-n_1@mail.example.org", true)]
        [TestCase("a@b.c", true)]
        [TestCase("ann@mail..com", false)]
        [TestCase("ann@mail.com.", false)]
        [TestCase(".ann@mail.com", false)]
        [TestCase("-ann@mail.com", false)]
        [TestCase("ann@mailcom", false)]
        [TestCase("ann@ma@il.com", false)]
        [TestCase("ann@", false)]
        [TestCase("a@bc", false)]
        [TestCase("ann@mäil.com", false)]
        public void EmailShapes(string text, bool accepted) { Assert.AreEqual(accepted, CommonUtil.IsEmail(text)); }

        [Test]
        public void CharacterAndPatternValidators()
        {
            Assert.IsTrue(CommonUtil.IsAsciiDigit('7'));
            Assert.IsFalse(CommonUtil.IsAsciiDigit('a'));
            Assert.IsTrue(CommonUtil.IsAsciiLetter('Z'));
            Assert.IsFalse(CommonUtil.IsAsciiLetter('é'));
            Assert.IsTrue(CommonUtil.IsAsciiLetterOrDigit('q'));
            Assert.IsTrue(CommonUtil.IsMatchFirstPattern("pet_owner7"));
            Assert.IsFalse(CommonUtil.IsMatchFirstPattern("pet owner"));
            Assert.IsTrue(CommonUtil.IsMatchSecondPattern("13912345678"));
            Assert.IsFalse(CommonUtil.IsMatchSecondPattern("1391234567"));
            Assert.IsTrue(CommonUtil.IsMatchPattern("a<b"));
            Assert.IsFalse(CommonUtil.IsMatchPattern("ab"));
        }

        [Test]
        public void FilesAndDigests()
        {
            string path = Path.GetTempFileName();
            try
            {
                File.WriteAllBytes(path, Encoding.ASCII.GetBytes("abc"));
                Assert.AreEqual("900150983cd24fb0d6963f7d28e17f72", CommonUtil.FileMd5(path));
                CollectionAssert.AreEqual(Encoding.ASCII.GetBytes("abc"), CommonUtil.ReadFileBytes(path));
                Assert.AreEqual(3L, CommonUtil.FileLength(new FileInfo(path)));
            }
            finally
            {
                File.Delete(path);
            }
            Exception failure = Assert.Throws<Exception>(() => CommonUtil.FileMd5(path));
            StringAssert.StartsWith("CommonUtil: cannot digest the file: ", failure.Message);
        }

        [Test]
        public void CipherRoundTripsAndRefusesBadKeys()
        {
            string cipher = CommonUtil.EncryptText("Grüße, pet 7!", "petkey42xyz");
            Assert.AreNotEqual("Grüße, pet 7!", cipher);
            Assert.AreEqual("Grüße, pet 7!", CommonUtil.DecryptText(cipher, "petkey42"));
            Assert.Throws<ArgumentException>(() => CommonUtil.EncryptText("plain", "short"));
            Assert.Throws<ArgumentException>(() => CommonUtil.EncryptText("plain", null));
            Assert.Throws<ArgumentException>(() => CommonUtil.EncryptText("plain", "ééééééééé"));
            Assert.Throws<ArgumentException>(() => CommonUtil.DecryptText(cipher, "short"));
            Assert.Throws<CryptographicException>(() => CommonUtil.DecryptText(cipher, "otherkey"));
            Assert.Throws<FormatException>(() => CommonUtil.DecryptText("***", "petkey42"));
        }

        [Test]
        public void DistancesOnTheSphere()
        {
            Assert.AreEqual(0.0, CommonUtil.Distance(31.2, 121.5, 31.2, 121.5));
            Assert.AreEqual(111319.4908, CommonUtil.Distance(0, 0, 0, 1));
            Assert.AreEqual(111319.4908, CommonUtil.Distance(0, 0, 1, 0));
            Assert.AreEqual(Math.PI / 2, CommonUtil.DegreesToRadians(90), 1e-15);
            Assert.AreEqual(3, CommonUtil.NonNegativeDifference(5, 2));
            Assert.AreEqual(0, CommonUtil.NonNegativeDifference(2, 5));
        }
    }

    // Writes a cipher text for openssl to decrypt (the host passes the folder).
    public static class CipherPeer
    {
        public static void WriteCipherText()
        {
            string folder = Environment.GetEnvironmentVariable("NORVA_CIPHER_DIR");
            File.WriteAllText(Path.Combine(folder, "cipher.txt"), CommonUtil.EncryptText("Grüße, pet 7! A longer text over blocks.", "petkey42xyz"));
        }
    }
}
