// The markup reader, tokens, builder and compiled document under seeded
// mutations of the fixture texts: every mutation compiles at several widths,
// draws, hit-tests and goes back to the pools without an exception, the build
// always ends, and nothing stays handed out once the document is released.
using System;
using System.IO;
using System.Text;
using NUnit.Framework;
using RichMarkup;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class RichTextFuzzTests : RichTextFixture
    {
        static int[] FreeCounts()
        {
            return new[] {
                ObjectPool<CompiledText>.Shared.FreeCount, ObjectPool<ChunkBuilder>.Shared.FreeCount,
                ObjectPool<MarkupTokenList>.Shared.FreeCount, ObjectPool<MarkupTag>.Shared.FreeCount,
                ObjectPool<MarkupText>.Shared.FreeCount, ObjectPool<LayoutLine>.Shared.FreeCount,
                ObjectPool<TextChunk>.Shared.FreeCount, ObjectPool<EffectTextChunk>.Shared.FreeCount,
                ObjectPool<ImageChunk>.Shared.FreeCount, ObjectPool<BlockChunk>.Shared.FreeCount };
        }

        static void Exercise(string markup, int width)
        {
            CompiledText document = Compile(markup, width);
            int chunks = 0;
            foreach (LayoutLine line in document.Builder.Lines)
                foreach (LayoutChunk chunk in line.Chunks)
                {
                    chunks++;
                    TextChunk text = chunk as TextChunk;
                    // Every character of the markup makes at most one chunk, so the
                    // layout stays bounded by the text however words break.
                    Assert.IsTrue(text == null || text.Text.Length > 0, markup);
                }
            Assert.LessOrEqual(chunks, markup.Length + 1, markup);
            Assert.GreaterOrEqual(document.Height, 0, markup);
            document.Draw(0f, null);
            for (int y = -4; y < document.Height + 8; y += 7)
                for (int x = -4; x < width + 8; x += 5)
                    document.GetLinkAt(x, y);
            document.Offset(3, 3);
            document.Release();
        }

        [Test]
        public void MutatedMarkupCompilesDrawsAndReturnsEverything()
        {
            string fixture = Path.Combine(Environment.GetEnvironmentVariable("NORVA_RICHTEXT_TEST_DIR"), "richtext_markup.txt");
            string[] seeds = File.ReadAllLines(fixture);
            // Pools grown to the working set first, so the free counts are the baseline.
            foreach (string seed in seeds)
                Exercise(seed, 100);
            int[] baseline = FreeCounts();
            const string alphabet = "<>/=\"' \t\n&;#abpsiuf0123456789-";
            int n = 0;
            foreach (string seed in seeds)
            {
                if (seed.Length == 0)
                    continue;
                foreach (string text in SeededMutations.Of(seed, alphabet, 300, 1150 + n++))
                    foreach (int width in new[] { 1, 9, 64, 300 })
                        Exercise(text, width);
                ConsoleLines();
                Messages.Lines.Clear();
            }
            int[] after = FreeCounts();
            for (int i = 0; i < baseline.Length; i++)
                Assert.GreaterOrEqual(after[i], baseline[i], "pool " + i);
            // Whatever grew came back: a second pass over the same texts takes nothing new.
            n = 0;
            foreach (string seed in seeds)
            {
                if (seed.Length == 0)
                    continue;
                foreach (string text in SeededMutations.Of(seed, alphabet, 300, 1150 + n++))
                    Exercise(text, 64);
                ConsoleLines();
            }
            CollectionAssert.AreEqual(after, FreeCounts());
        }

        [Test]
        public void LongAndDeepTextsStayBounded()
        {
            var deep = new StringBuilder();
            for (int i = 0; i < 2000; i++)
                deep.Append("<b><span width=3>");
            deep.Append("x");
            Exercise(deep.ToString(), 50);
            deep.Length = 0;
            for (int i = 0; i < 100000; i++)
                deep.Append("<span>");
            deep.Append("x y");
            for (int i = 0; i < 100000; i++)
                deep.Append("</span>z");
            Exercise(deep.ToString(), 50);
            Exercise(new string('w', 20000), 1);
            Exercise("<" + new string('a', 5000), 50);
            Exercise("<font size=-5>abc</font><font size=99999999999>d</font><font size=0>e f</font>", 50);
            ConsoleLines();
        }
    }
}
