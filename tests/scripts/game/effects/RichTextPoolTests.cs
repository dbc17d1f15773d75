// The package's pools: growth by doubling from 16, one pooling per release, the
// hooks around every hand-out, the pooled collections emptied on return, and a
// recompiled document leaving the free counts as they were.
using NUnit.Framework;
using RichMarkup;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class RichTextPoolTests : RichTextFixture
    {
        // A pooled type of this fixture alone, so its pool starts fresh here.
        sealed class Counted : PoolableObject
        {
            public static int Made;
            public int Acquired;
            public int Released;
            public Counted() { Made++; }
            public override void OnAcquire() { Acquired++; }
            public override void OnRelease() { Released++; }
        }

        sealed class Reused : PoolableObject
        {
            public int Acquired;
            public int Released;
            public override void OnAcquire() { Acquired++; }
            public override void OnRelease() { Released++; }
        }

        [Test]
        public void GrowsFromSixteenByDoubling()
        {
            var taken = new Counted[33];
            taken[0] = ObjectPool<Counted>.Take();
            Assert.AreEqual(16, Counted.Made);
            for (int i = 1; i < 16; i++)
                taken[i] = ObjectPool<Counted>.Take();
            Assert.AreEqual(16, Counted.Made);
            Assert.AreEqual(0, ObjectPool<Counted>.Shared.FreeCount);
            taken[16] = ObjectPool<Counted>.Take();
            Assert.AreEqual(32, Counted.Made);
            Assert.AreEqual(32, ObjectPool<Counted>.Shared.GrowBy);
            for (int i = 17; i < 33; i++)
                taken[i] = ObjectPool<Counted>.Take();
            Assert.AreEqual(64, Counted.Made);
            foreach (Counted item in taken)
                item.Release();
            Assert.AreEqual(64, ObjectPool<Counted>.Shared.FreeCount);
        }

        [Test]
        public void ReleaseOnceReuseLastReturned()
        {
            Reused first = ObjectPool<Reused>.Take();
            int free = ObjectPool<Reused>.Shared.FreeCount;
            first.Release();
            first.Release();
            Assert.AreEqual(free + 1, ObjectPool<Reused>.Shared.FreeCount);
            Assert.AreEqual(1, first.Released);
            Reused again = ObjectPool<Reused>.Take();
            Assert.AreSame(first, again);
            Assert.AreEqual(2, again.Acquired);
            again.Release();
            // An object made without a pool is never pooled.
            var loose = new Reused();
            loose.Release();
            Assert.AreEqual(0, loose.Released);
            Assert.AreEqual(free + 1, ObjectPool<Reused>.Shared.FreeCount);
        }

        [Test]
        public void CollectionsComeBackEmpty()
        {
            PooledMap<string, int> map = ObjectPool<PooledMap<string, int>>.Take();
            map.Set("a", 3);
            map.Set("a", 4);
            Assert.AreEqual(4, map.Get("a"));
            map.Release();
            PooledMap<string, int> next = ObjectPool<PooledMap<string, int>>.Take();
            Assert.AreSame(map, next);
            Assert.AreEqual(0, next.Count);
            Assert.AreEqual(0, next.Get("a"));
            next.Release();

            PooledTextMap<object> texts = ObjectPool<PooledTextMap<object>>.Take();
            Assert.IsNull(texts.Get("missing"));
            texts.Release();

            PooledList<string> list = ObjectPool<PooledList<string>>.Take();
            Assert.AreEqual("", list.ToString());
            list.Add("x");
            list.Add(null);
            list.Add("z");
            Assert.AreEqual("[x],[" + MarkupLiterals.PooledListNullText + "],[z]", list.ToString());
            Assert.Throws<System.ArgumentOutOfRangeException>(() => list.GetAt(3));
            Assert.Throws<System.ArgumentOutOfRangeException>(() => list.SetAt(-1, "y"));
            list.Release();
            Assert.AreEqual(0, list.Count);

            TextBuffer buffer = ObjectPool<TextBuffer>.Take();
            buffer.AppendText("abc");
            int capacity = buffer.Builder.Capacity;
            buffer.Release();
            Assert.AreEqual("", buffer.ToString());
            Assert.AreEqual(capacity, buffer.Builder.Capacity);
        }

        static int[] FreeCounts()
        {
            return new[] {
                ObjectPool<CompiledText>.Shared.FreeCount, ObjectPool<ChunkBuilder>.Shared.FreeCount,
                ObjectPool<MarkupTokenList>.Shared.FreeCount, ObjectPool<MarkupTag>.Shared.FreeCount,
                ObjectPool<MarkupText>.Shared.FreeCount, ObjectPool<LayoutLine>.Shared.FreeCount,
                ObjectPool<TextChunk>.Shared.FreeCount, ObjectPool<EffectTextChunk>.Shared.FreeCount,
                ObjectPool<ImageChunk>.Shared.FreeCount, ObjectPool<BlockChunk>.Shared.FreeCount };
        }

        [Test]
        public void RecompilingKeepsTheFreeCounts()
        {
            const string markup = "<p align=center>one <b>two</b> <a href=x>three four</a></p> <span width=60>in a block</span>" +
                                  " <effect>glow</effect> <img src=star/> averyveryverylongword";
            CompiledText document = Compile(markup, 100);
            int[] after = FreeCounts();
            document.Compile(markup, 100);
            CollectionAssert.AreEqual(after, FreeCounts());
            document.Compile(markup, 100);
            CollectionAssert.AreEqual(after, FreeCounts());
            document.Release();
            // Released, the document's builder and everything it held go back too,
            // the block's own document with them.
            int[] released = FreeCounts();
            Assert.AreEqual(after[0] + 2, released[0]);
            Assert.Greater(released[6], after[6]);
            Assert.IsEmpty(Messages.Lines);
        }
    }
}
