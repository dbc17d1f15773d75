// Form bodies and headers, and the transcoder beneath them, as scripts build them.
using System;
using System.Collections;
using System.Text;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class WebFormScenarios
    {
        static string Ascii(byte[] bytes)
        {
            return Encoding.GetEncoding("iso-8859-1").GetString(bytes);
        }

        static string BoundaryOf(WebForm form)
        {
            string type = (string)form.headers["Content-Type"];
            const string opener = "multipart/form-data; boundary=\"";
            Assert.IsTrue(type.StartsWith(opener), type);
            Assert.IsTrue(type.EndsWith("\""), type);
            return type.Substring(opener.Length, type.Length - opener.Length - 1);
        }

        public static void HeadersFollowTheFirstBinaryPart()
        {
            WebForm form = new WebForm();
            Hashtable headers = form.headers;
            Assert.AreEqual(1, headers.Count);
            Assert.AreEqual("application/x-www-form-urlencoded", headers["Content-Type"]);
            form.AddField("a", "1");
            Assert.AreEqual("a=1", Ascii(form.data));
            form.AddBinaryData("file", new byte[] { 1, 2 });
            string boundary = BoundaryOf(form);
            Assert.AreEqual(boundary, BoundaryOf(form));
            Assert.IsTrue(Ascii(form.data).StartsWith("\r\n--" + boundary + "\r\n"));
        }

        public static void BoundariesAreRandomAndAlphanumeric()
        {
            WebForm first = new WebForm();
            WebForm second = new WebForm();
            first.AddBinaryData("x", new byte[0]);
            second.AddBinaryData("x", new byte[0]);
            string a = BoundaryOf(first), b = BoundaryOf(second);
            Assert.AreEqual(40, a.Length);
            Assert.AreEqual(40, b.Length);
            Assert.AreNotEqual(a, b);
            foreach (char c in a + b)
                Assert.IsTrue((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'), "boundary character " + c);
        }

        public static void BinaryPartsNameThemselvesByTheirContents()
        {
            byte[] signature = { 0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a };
            byte[] image = new byte[9];
            Array.Copy(signature, image, 8);
            WebForm form = new WebForm();
            form.AddBinaryData("shot", image);
            form.AddBinaryData("raw", signature);
            form.AddBinaryData("named", new byte[] { 7 }, "given.bin", "text/x-given");
            string body = Ascii(form.data);
            StringAssert.Contains("Content-Type: image/png\r\nContent-disposition: form-data; name=\"shot\"; filename=\"shot.png\"", body);
            StringAssert.Contains("Content-Type: application/octet-stream\r\nContent-disposition: form-data; name=\"raw\"; filename=\"raw.dat\"", body);
            StringAssert.Contains("Content-Type: text/x-given\r\nContent-disposition: form-data; name=\"named\"; filename=\"given.bin\"\r\n\r\n\u0007", body);
        }

        public static void UrlEncodedBodiesJoinPairs()
        {
            WebForm form = new WebForm();
            form.AddField("pet name", "\u00c3");
            form.AddField("n", 42);
            form.AddField("latin", "\u00e9", Encoding.GetEncoding("iso-8859-1"));
            Assert.AreEqual("pet+name=%c3%83&n=42&latin=%e9", Ascii(form.data));
        }

        public static void MultipartBodiesFrameEachPart()
        {
            WebForm none = new WebForm();
            // A form whose only binary add failed has no parts: just the closing delimiter.
            Assert.Throws<NullReferenceException>(() => none.AddBinaryData("x", null));
            string boundary = BoundaryOf(none);
            Assert.AreEqual("\r\n--" + boundary + "--\r\n", Ascii(none.data));

            WebForm form = new WebForm();
            form.AddField("plain", "v");
            form.AddField("n\u00e4me", "w");
            form.AddBinaryData("b", new byte[] { 0x41 }, "f.txt", "text/plain");
            boundary = BoundaryOf(form);
            string expected =
                "\r\n--" + boundary + "\r\nContent-Type: text/plain; charset=\"utf-8\"\r\n" +
                "Content-disposition: form-data; name=\"plain\"\r\n\r\nv" +
                "\r\n--" + boundary + "\r\nContent-Type: text/plain; charset=\"utf-8\"\r\n" +
                "Content-disposition: form-data; name=\"=?utf-8?Q?n=C3=A4me?=\"\r\n\r\nw" +
                "\r\n--" + boundary + "\r\nContent-Type: text/plain\r\n" +
                "Content-disposition: form-data; name=\"b\"; filename=\"f.txt\"\r\n\r\nA" +
                "\r\n--" + boundary + "--\r\n";
            Assert.AreEqual(expected, Ascii(form.data));
        }

        // A failed add leaves its name behind: later values go out under the
        // name before them, and the last name is dropped.
        public static void FailedAddsLeaveTheirNames()
        {
            WebForm form = new WebForm();
            Assert.Throws<ArgumentNullException>(() => form.AddField("lost", (string)null));
            Assert.Throws<NullReferenceException>(() => form.AddField("lost2", "v", null));
            form.AddField("kept", "1");
            Assert.AreEqual("lost=1", Ascii(form.data));

            WebForm unnamed = new WebForm();
            unnamed.AddField(null, "1");
            Assert.Throws<ArgumentNullException>(() => { byte[] data = unnamed.data; });
        }

        public static void TranscoderEscapesAndDecodes()
        {
            Assert.AreEqual("a+b%c3%a9", WebTranscoder.UrlEncode("a b\u00e9"));
            Assert.AreEqual("a_b=C3=A9", WebTranscoder.QEncode("a b\u00e9"));
            Assert.AreEqual("a b\u00e9", WebTranscoder.QDecode("a_b=C3=A9"));
            Assert.AreEqual("a=", WebTranscoder.QDecode("a="));
            Assert.AreEqual("%4", WebTranscoder.UrlDecode("%4"));
            Assert.AreEqual("?", WebTranscoder.UrlDecode("%zz"));
            // A byte below 16 that is no digit character counts as its own value.
            Assert.AreEqual(new byte[] { 0x1f }, WebTranscoder.UrlDecode(new byte[] { 37, 1, 70 }));
            // Characters above 127 become '?' before decoding.
            Assert.AreEqual("?", WebTranscoder.UrlDecode("\u00e9"));
            Assert.IsTrue(WebTranscoder.IsSevenBitClean("plain ~"));
            Assert.IsFalse(WebTranscoder.IsSevenBitClean("tab\t"));
            Assert.IsFalse(WebTranscoder.IsSevenBitClean(new byte[] { 127 }));
            Assert.AreEqual(new byte[] { (byte)'f', (byte)'f' }, WebTranscoder.ByteToHexPair(255, Encoding.ASCII.GetBytes("0123456789abcdef")));
            Assert.AreEqual(0xAB, WebTranscoder.HexPairToByte(Encoding.ASCII.GetBytes("xAb"), 1));
            Assert.IsTrue(WebTranscoder.ContainsByte(new byte[] { 1, 2 }, 2));
            Assert.Throws<NullReferenceException>(() => WebTranscoder.UrlEncode((byte[])null));
            Assert.Throws<ArgumentNullException>(() => WebTranscoder.UrlEncode((string)null));
            Assert.AreEqual(20127, WWW.DefaultEncoding.CodePage);
        }
    }
}
