// Layout read through the console device (every character half the size wide,
// a blank likewise, lines as high as the size): word breaking, alignment,
// merging, links, blocks, and the device lines a drawn document writes.
using NUnit.Framework;
using RichMarkup;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class RichTextLayoutTests : RichTextFixture
    {
        // Markup, width, then every chunk as text@x,y,w,h with lines split by " | ".
        [TestCase("one two three", 300, "one two three@0,0,104,16")]
        [TestCase("<font color=red>red</font> <font color=blue>blue</font>", 300, "red@0,0,24,16 blue@24,0,32,16")]
        [TestCase("abcdefghijkl", 40, "abcde@0,0,40,16 | fghij@0,16,40,16 | kl@0,32,16,16")]
        [TestCase("ab cdefghij", 80, "ab cdefghi@0,0,80,16 | j@0,16,8,16")]
        [TestCase("abc", 4, "a@0,0,8,16 | b@0,16,8,16 | c@0,32,8,16")]
        [TestCase("one<br>two", 300, "one@0,0,24,16 | two@0,16,24,16")]
        [TestCase("<br/><br/>x", 300, " | x@0,16,8,16")]
        [TestCase("<p align=center>abc</p>", 25, "abc@0,0,24,16")]
        [TestCase("<p align=center>abc</p>", 27, "abc@1,0,24,16")]
        [TestCase("<p align=right>abc</p>", 30, "abc@6,0,24,16")]
        [TestCase("<p valign=middle><font size=15>ab</font><font size=20>cd</font></p>", 300, "ab@0,3,14,15 cd@14,0,20,20")]
        [TestCase("<p valign=bottom><font size=12>ab</font> <font size=20>cd</font></p>", 300, "ab@0,8,12,12 cd@12,0,20,20")]
        // Justified only where an image or block closed the line; a paragraph's last line stays flush left.
        [TestCase("<p align=justify><font color=red>aa</font> bb <img src=x width=32 height=16/></p>", 64,
                  "aa@0,0,16,16 bb@48,0,16,16 | ImageChunk@0,16,32,16")]
        [TestCase("<p align=justify><font color=red>aa</font> bb</p>", 64, "aa@0,0,16,16 bb@16,0,16,16")]
        [TestCase("<p align=justify>aa</p>", 64, "aa@0,0,16,16")]
        // A justified line keeps its spread words apart instead of merging them back together.
        [TestCase("<p align=justify>aa bb <img src=x width=32 height=16/></p>", 64, "aa@0,0,16,16 bb@48,0,16,16 | ImageChunk@0,16,32,16")]
        [TestCase("ab <span>cd</span> ef", 100, "ab@0,0,16,16 BlockChunk@16,0,68,16 | ef@0,16,16,16")]
        [TestCase("<b>x</b> <i>y</i> z", 300, "x@0,0,8,16 y@8,0,8,16 z@16,0,8,16")]
        [TestCase("", 300, "")]
        public void LaysOut(string markup, int width, string expected)
        {
            CompiledText document = Compile(markup, width);
            Assert.AreEqual(expected, Layout(document));
            Assert.IsEmpty(Messages.Lines);
            document.Release();
        }

        [Test]
        public void HeightIsTheBottomOfTheLastLine()
        {
            CompiledText document = Compile("abcdefghijkl", 40);
            Assert.AreEqual(48, document.Height);
            Assert.AreEqual(40, document.Width);
            document.Compile("", 40);
            Assert.AreEqual(0, document.Height);
            document.Draw(0f, null);
            Assert.IsEmpty(ConsoleLines());
            document.Release();
        }

        [Test]
        public void LinksAreFoundInTheirGapAndMoveWithTheText()
        {
            CompiledText document = Compile("<a href=shop>buy it</a> now <a href=one>x</a><a href=two>y</a>", 300);
            Assert.AreEqual("buy it@0,0,48,16 now@48,0,24,16 x@72,0,8,16 y@80,0,8,16", Layout(document));
            Assert.AreEqual("shop", document.GetLinkAt(28, 5));
            Assert.AreEqual("shop", document.GetLinkAt(47, 15));
            // The merged link ends where its last word does: the plain word after it is no link.
            Assert.IsNull(document.GetLinkAt(50, 5));
            Assert.AreEqual("one", document.GetLinkAt(72, 0));
            Assert.AreEqual("two", document.GetLinkAt(80, 0));
            Assert.IsNull(document.GetLinkAt(5, 16));
            document.Offset(5, 50);
            Assert.IsNull(document.GetLinkAt(2, 5));
            Assert.AreEqual("shop", document.GetLinkAt(7, 55));

            // Spread by justification, the gap after a link word is its own and hits it.
            document.Compile("<p align=justify><a href=shop>buy it</a> <img src=x width=90/></p>", 100);
            Assert.AreEqual("buy@0,0,24,16 it@84,0,16,16 | ImageChunk@0,16,90,32", Layout(document));
            Assert.AreEqual("shop", document.GetLinkAt(31, 5));
            Assert.IsNull(document.GetLinkAt(40, 5));
            Assert.AreEqual("shop", document.GetLinkAt(90, 5));
            Assert.IsEmpty(Messages.Lines);
            document.Release();
        }

        [Test]
        public void ConsoleLinesOfADrawnDocument()
        {
            Assert.AreEqual("(40 x 16)", new ConsoleFont { Size = 16 }.Measure("abcde").ToString());
            Assert.AreEqual(7, new ConsoleFont { Size = 15 }.SpaceWidth());
            const string white = "(255, 255, 255, 255)";
            const string font = "DejaVu Sans/16";
            // Table of markup and the console lines its drawing writes, worked by hand.
            var cases = new[] {
                new[] { "<u>ab</u> cd", "fill (0, 16, 16, 1) " + white + " ctx",
                        "text " + font + " id= (0, 0, 16, 16) " + white + " \"ab\" pass=False kind=0 " + white + " amount=0 link= ctx=ctx",
                        "text " + font + " id= (16, 0, 16, 16) " + white + " \"cd\" pass=False kind=0 " + white + " amount=0 link= ctx=ctx" },
                new[] { "<u>ab cd</u>", "fill (0, 16, 40, 1) " + white + " ctx",
                        "text " + font + " id= (0, 0, 40, 16) " + white + " \"ab cd\" pass=False kind=0 " + white + " amount=0 link= ctx=ctx" },
                new[] { "<font size=15><s>ab</s></font>", "fill (0, 8, 14, 1) " + white + " ctx",
                        "text DejaVu Sans/15 id= (0, 0, 14, 15) " + white + " \"ab\" pass=False kind=0 " + white + " amount=0 link= ctx=ctx" },
                new[] { "<effect>&nbsp;</effect>",
                        "text " + font + " id= (0, 0, 8, 16) " + white + " \" \" pass=False kind=2 (255, 255, 255, 80) amount=1 link= ctx=ctx" },
                new[] { "<effect type=shadow amount=2>ab</effect>",
                        "text " + font + " id= (2, 2, 16, 16) (0, 0, 0, 80) \"ab\" pass=True kind=1 (0, 0, 0, 80) amount=2 link= ctx=ctx",
                        "text " + font + " id= (0, 0, 16, 16) " + white + " \"ab\" pass=False kind=1 (0, 0, 0, 80) amount=2 link= ctx=ctx" },
                new[] { "<b><a href=shop id=k>go</a></b>",
                        "text DejaVu Sans/16b id=k (0, 0, 16, 16) (0, 0, 255, 255) \"go\" pass=False kind=0 " + white +
                        " amount=0 link=shop ctx=ctx" },
                new[] { "<img src=star id=i1/>", "image RichMarkup.ConsoleImage id=i1 (0, 0, 32, 32) " + white + " link= ctx=ctx" },
            };
            foreach (string[] entry in cases)
            {
                CompiledText document = Compile(entry[0], 300);
                ConsoleLines();
                document.Draw(0f, "ctx");
                string[] expected = new string[entry.Length - 1];
                System.Array.Copy(entry, 1, expected, 0, expected.Length);
                CollectionAssert.AreEqual(expected, ConsoleLines(), entry[0]);
                document.Release();
            }
        }

        [Test]
        public void ProblemsAreLoggedAndLoseNothing()
        {
            CompiledText document = Compile("<p align=sideways valign=up>a <span width=-4>b</span> c", 100);
            CollectionAssert.AreEqual(new[] {
                "Warning: " + string.Format(MarkupLiterals.BadAlignFormat, "sideways"),
                "Warning: " + string.Format(MarkupLiterals.BadVAlignFormat, "up"),
                "Warning: " + MarkupLiterals.BlockNoWidthText }, Messages.Lines);
            // The block without a width is laid out by the enclosing build, which ends at its end tag.
            Assert.AreEqual("ab@0,0,16,16", Layout(document));
            Messages.Lines.Clear();
            document.Compile("x <img src=x width=400/> <effect amount=lots>d</effect>", 100);
            CollectionAssert.AreEqual(new[] {
                "Error: " + string.Format(MarkupLiterals.ImageTooWideFormat, "RichMarkup.ImageChunk"),
                "Error: " + MarkupLiterals.BadAmountText + "lots" }, Messages.Lines);
            Assert.AreEqual("x@0,0,8,16 | d@0,16,8,16", Layout(document));
            document.Release();
        }

        static string Nested(int levels, string open, string inner, string close)
        {
            var text = new System.Text.StringBuilder();
            for (int i = 0; i < levels; i++)
                text.Append(open);
            text.Append(inner);
            for (int i = 0; i < levels; i++)
                text.Append(close);
            return text.ToString();
        }

        // The documents of the blocks that open each line's first block, outermost first.
        static System.Collections.Generic.List<CompiledText> BlockDocuments(CompiledText document)
        {
            var documents = new System.Collections.Generic.List<CompiledText>();
            for (CompiledText at = document; at != null;)
            {
                BlockChunk found = null;
                foreach (LayoutLine line in at.Builder.Lines)
                    foreach (LayoutChunk chunk in line.Chunks)
                        if (found == null)
                            found = chunk as BlockChunk;
                at = found == null ? null : found.Document;
                if (at != null)
                    documents.Add(at);
            }
            return documents;
        }

        [Test]
        public void BlocksNestedPastTheLimitAreLaidOutFlat()
        {
            int limit = ChunkBuilder.MaxBlockDepth;
            string warning = "Warning: " + string.Format(MarkupLiterals.BlockTooDeepFormat, limit);
            // As deep as the limit: every level is a block, nothing is logged.
            CompiledText document = Compile("a " + Nested(limit, "<span>", "deep <b>er</b>", "</span>") + " z", 300);
            string expectedOuter = Layout(document);
            var documents = BlockDocuments(document);
            Assert.AreEqual(limit, documents.Count);
            string expectedInner = Layout(documents[limit - 1]);
            Assert.AreEqual("deep@0,0,32,16 er@32,0,16,16", expectedInner);
            StringAssert.StartsWith("a@0,0,8,16 BlockChunk@8,0,", expectedOuter);
            Assert.IsEmpty(Messages.Lines);

            // A hundred thousand levels: the same layout, the inner tags flattened, one warning.
            document.Compile("a " + Nested(100000, "<span>", "deep <b>er</b>", "</span>") + " z", 300);
            Assert.AreEqual(expectedOuter, Layout(document));
            documents = BlockDocuments(document);
            Assert.AreEqual(limit, documents.Count);
            Assert.AreEqual(expectedInner, Layout(documents[limit - 1]));
            CollectionAssert.AreEqual(new[] { warning }, Messages.Lines);
            Messages.Lines.Clear();

            // Text between the flattened tags all reaches the innermost block, in order,
            // and the text after their end tags goes on where it belongs.
            document.Compile(Nested(limit + 3, "<span width=200>x", "m", "y</span>") + " z", 300);
            documents = BlockDocuments(document);
            Assert.AreEqual(limit, documents.Count);
            Assert.AreEqual("xxxxmyyyy@0,0,72,16", Layout(documents[limit - 1]));
            Assert.AreEqual("x@0,0,8,16 | BlockChunk@0,16,200,16 | y@0,32,8,16", Layout(documents[limit - 2]));
            // Each enclosing level adds its x and y lines around the block it holds.
            Assert.AreEqual("BlockChunk@0,0,200," + (16 + 32 * (limit - 1)) + " z@200,0,8,16", Layout(document));
            CollectionAssert.AreEqual(new[] { warning }, Messages.Lines);
            Messages.Lines.Clear();
            document.Release();
        }

        [Test]
        public void SettingADeviceUpdatesTheOneItReplaces()
        {
            RichTextConfig.SetDevice(new ConsoleDevice());
            CollectionAssert.AreEqual(new[] { MarkupLiterals.ConsoleUpdateText }, ConsoleLines());
            RichTextConfig.Log(RichMarkup.LogLevel.Info, "{0} and {1}", 3, "x");
            Assert.AreEqual("Info: 3 and x", Messages.Lines[0]);
        }
    }
}
