// The markup cut into tags and words: known names exactly, attributes in any
// case, blanks making no tokens; and the token lists of the fixture texts
// written for html.parser to check.
using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using NUnit.Framework;
using RichMarkup;
using RichMarkup.Core;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class RichTextTokenTests : RichTextFixture
    {
        static string Describe(MarkupToken token)
        {
            MarkupText text = token as MarkupText;
            if (text != null)
                return "T " + text.Text;
            MarkupTag tag = (MarkupTag)token;
            var pairs = tag.Attributes.Select(p => p.Key.ToLowerInvariant() + "=" + p.Value).OrderBy(p => p, StringComparer.Ordinal);
            return (tag.IsClosing ? "/" : "<") + tag.Name + " single=" + (tag.IsSingle ? 1 : 0) + " " + string.Join(";", pairs.ToArray());
        }

        static List<string> Tokens(string markup)
        {
            var reader = new Reader();
            reader.Reset(markup);
            using (MarkupTokenList list = ObjectPool<MarkupTokenList>.Take())
            {
                list.Parse(reader);
                return list.Items.Select(Describe).ToList();
            }
        }

        [Test]
        public void BlanksMakeNoTokens()
        {
            Assert.AreEqual(0, Tokens(" \t\r\n  ").Count);
            CollectionAssert.AreEqual(new[] { "T one", "T two" }, Tokens("one \t\n\r  two"));
            CollectionAssert.AreEqual(new[] { "T word", "<b single=0 ", "T x" }, Tokens("word<b>x"));
            CollectionAssert.AreEqual(new[] { "T a b<c>" }, Tokens("a&nbsp;b&lt;c&gt;"));
        }

        [Test]
        public void TagNamesAreExactAndAttributesAnyCase()
        {
            CollectionAssert.AreEqual(new[] { "T x" }, Tokens("<B>x"));
            Assert.AreEqual(1, Messages.Lines.Count);
            StringAssert.Contains("B", Messages.Lines[0]);
            var reader = new Reader();
            reader.Reset("<font SIZE=20 Color='red'>");
            MarkupTag tag = ObjectPool<MarkupTag>.Take();
            Assert.IsTrue(tag.Parse(reader));
            Assert.AreEqual("20", tag.GetAttribute("size"));
            Assert.AreEqual("red", tag.GetAttribute("COLOR"));
            Assert.IsNull(tag.GetAttribute("face"));
            tag.Release();
            Assert.AreEqual(0, tag.Attributes.Count);
        }

        [Test]
        public void SingleTagsWithOrWithoutTheSlash()
        {
            CollectionAssert.AreEqual(new[] { "<br single=1 ", "<br single=1 ", "<b single=1 ", "/a single=0 href=x" },
                                      Tokens("<br/><br><b/></a href=x>"));
            // A text that ends inside a tag drops the tag.
            CollectionAssert.AreEqual(new[] { "T a" }, Tokens("a <b"));
            CollectionAssert.AreEqual(new[] { "T a" }, Tokens("a <font color=\"red"));
        }

        // Writes the token lists of the fixture texts (one per line of the file the
        // host names) for html.parser to check.
        public static void WriteTokenLists()
        {
            RichTextConfig.SetSink(new ConsoleLogSink());
            string[] texts = File.ReadAllLines(Environment.GetEnvironmentVariable("NORVA_RICHTEXT_MARKUP"));
            using (var output = new StreamWriter(Environment.GetEnvironmentVariable("NORVA_RICHTEXT_TOKENS")))
            {
                output.NewLine = "\n";
                foreach (string text in texts)
                {
                    if (text.Length == 0)
                        continue;
                    foreach (string token in Tokens(text))
                        output.WriteLine(token);
                    output.WriteLine("==");
                }
            }
        }
    }
}
