// The rich-text colour and geometry values and the markup reader's cursor.
using NUnit.Framework;
using RichMarkup;
using RichMarkup.Core;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class RichTextValueTests : RichTextFixture
    {
        [TestCase("#f0a", "(255, 0, 170, 255)")]
        [TestCase("#00ff0080", "(0, 255, 0, 128)")]
        [TestCase("#FF8000", "(255, 128, 0, 255)")]
        [TestCase("#f 0000", "(15, 0, 0, 255)")]
        [TestCase("#12345", "(255, 0, 0, 255)")]
        [TestCase("#1234567", "(255, 0, 0, 255)")]
        [TestCase("#zz0000", "(255, 0, 0, 255)")]
        [TestCase("#", "(255, 0, 0, 255)")]
        [TestCase("", "(255, 0, 0, 255)")]
        [TestCase(null, "(255, 0, 0, 255)")]
        [TestCase("white", "(255, 255, 255, 255)")]
        [TestCase("White", "(255, 0, 0, 255)")]
        [TestCase("transparent", "(0, 0, 0, 0)")]
        public void ParsesColourTexts(string text, string expected) { Assert.AreEqual(expected, HtColor.Parse(text).ToString()); }

        [Test]
        public void ParseOrDefaultGivesTheFallbackPassedIn()
        {
            var fallback = new HtColor(1, 2, 3, 4);
            Assert.AreEqual("(1, 2, 3, 4)", HtColor.ParseOrDefault("", fallback).ToString());
            Assert.AreEqual("(1, 2, 3, 4)", HtColor.ParseOrDefault("nocolour", fallback).ToString());
            Assert.AreEqual(18, HtColor.ColorNames.Length);
            Assert.AreEqual(17, HtColor.NamedColors.Length);
            Assert.IsTrue(new HtColor(10, 20, 30, 0).IsTransparent);
            Assert.IsFalse(new HtColor(0, 0, 0, 1).IsTransparent);
            Assert.AreEqual("(44, 1, 2, 3)", new HtColor(300, 257, 2, 3).ToString());
        }

        [Test]
        public void RectanglesMoveByValue()
        {
            var rect = new HtRect(10, 10, 20, 30);
            HtRect moved = rect.Offset(-5, 3);
            Assert.AreEqual("(5, 13, 20, 30)", moved.ToString());
            Assert.AreEqual(25, moved.Right);
            Assert.AreEqual(43, moved.Bottom);
            Assert.AreEqual(10, rect.X);
            Assert.AreEqual("(3 x -4)", new HtSize(3, -4).ToString());
            Assert.AreEqual("(1, 2)", new HtPoint(1, 2).ToString());
        }

        [Test]
        public void ReaderAnswersAtTheEdges()
        {
            var reader = new Reader();
            reader.Reset("");
            Assert.AreEqual('\0', reader.Current);
            Assert.IsTrue(reader.IsAtEnd);
            Assert.AreEqual("", reader.ReadWord());
            Assert.AreEqual(MarkupLiterals.ReaderEndMarker, reader.Rest);

            reader.Reset("  name  =x");
            reader.AutoSkipWhitespace = true;
            Assert.AreEqual("name  ", reader.ReadUntil('=', false));
            Assert.AreEqual('=', reader.Current);
            Assert.AreEqual(8, reader.Position);

            reader.AutoSkipWhitespace = false;
            reader.Reset("word<b>");
            Assert.AreEqual("word", reader.ReadWordUntil('<'));
            Assert.AreEqual('<', reader.Current);

            reader.Reset("'it\\'s' after");
            Assert.AreEqual("it's", reader.ReadQuoted());
            Assert.AreEqual(' ', reader.Current);
            reader.Reset("\"abc");
            Assert.AreEqual("abc", reader.ReadQuoted());
            Assert.IsTrue(reader.IsAtEnd);
            reader.Reset("'a\\b'");
            Assert.AreEqual("a\\b", reader.ReadQuoted());

            reader.Reset("x'");
            reader.Advance(2);
            Assert.IsFalse(reader.IsAtQuote);
            reader.Reset("ab\tc");
            reader.Advance(2);
            Assert.IsTrue(reader.IsBlank);
            Assert.AreEqual('b', reader.Previous);
            Assert.AreEqual('c', reader.PeekNext);
            reader.Reset("Hello World");
            reader.Advance(6);
            Assert.IsTrue(reader.IsAtText("world", true));
            Assert.IsFalse(reader.IsAtText("world", false));
            Assert.IsFalse(reader.IsAtText("Worlds", false));
            reader.Reset("abcXYdef");
            Assert.AreEqual("abc", reader.ReadUntilText("xy", true));
            Assert.AreEqual("abcX", new Reader().ReadUntilTextOf("abcXYdef", "Yd"));
        }
    }

    static class ReaderProbe
    {
        public static string ReadUntilTextOf(this Reader reader, string text, string stop)
        {
            reader.Reset(text);
            return reader.ReadUntilText(stop, false);
        }
    }
}
