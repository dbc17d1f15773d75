// The indexed list's swap-removal and index, and the recycler's accounting,
// including the refused second return of an element already in the pool.
using System.Collections.Generic;
using NUnit.Framework;
using NorvaEngine.UI;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class CollectionTests
    {
        [Test]
        public void AddTwiceKeepsOneAndRemovalMovesTheLastIntoTheHole()
        {
            IndexedList<string> list = new IndexedList<string>();
            list.Add("a");
            list.Add("b");
            list.Add("c");
            list.Add("a");
            Assert.AreEqual(3, list.Count);
            Assert.AreEqual(0, list.IndexOf("a"));
            Assert.IsTrue(list.Remove("a"));
            Assert.AreEqual("c", list[0]);
            Assert.AreEqual(0, list.IndexOf("c"));
            Assert.AreEqual(-1, list.IndexOf("a"));
            Assert.IsFalse(list.Remove("a"));
        }

        [Test]
        public void SortReindexesAndTheIndexerReplaces()
        {
            IndexedList<int> list = new IndexedList<int>();
            foreach (int i in new[] { 5, 3, 9, 1 })
                list.Add(i);
            list.Sort((x, y) => x - y);
            for (int i = 0; i < list.Count; i++)
                Assert.AreEqual(i, list.IndexOf(list[i]));
            list[1] = 42;
            Assert.AreEqual(-1, list.IndexOf(3));
            Assert.AreEqual(1, list.IndexOf(42));
            list.RemoveAll(x => true);
            Assert.AreEqual(0, list.Count);
        }

        [Test]
        public void InsertAndEnumerationAreRefused()
        {
            IndexedList<int> list = new IndexedList<int>();
            Assert.Throws<System.NotSupportedException>(() => list.Insert(0, 1));
            Assert.Throws<System.NotImplementedException>(() => list.GetEnumerator());
        }

        [Test]
        public void RecyclerCreatesOnDemandAndHandsBackTheSameElement()
        {
            int taken = 0;
            ObjectRecycler<List<int>> pool = new ObjectRecycler<List<int>>(l => taken++, l => l.Clear());
            List<int> first = pool.Take();
            Assert.AreEqual(1, pool.created);
            Assert.AreEqual(1, pool.inUse);
            first.Add(7);
            pool.Return(first);
            Assert.AreEqual(1, pool.idle);
            List<int> again = pool.Take();
            Assert.AreSame(first, again);
            CollectionAssert.IsEmpty(again);
            Assert.AreEqual(2, taken);
        }

        [Test]
        public void AnElementAlreadyInThePoolIsRefusedWithAnError()
        {
            ObjectRecycler<List<int>> pool = new ObjectRecycler<List<int>>(null, null);
            List<int> a = pool.Take();
            List<int> b = pool.Take();
            pool.Return(a);
            pool.Return(b);
            List<ScriptLog.Line> lines = ScriptLog.Lines(() => pool.Return(a));
            Assert.AreEqual(1, lines.Count);
            Assert.AreEqual(LogType.Error, lines[0].type);
            Assert.AreEqual(2, pool.idle);
            Assert.AreNotSame(pool.Take(), pool.Take());
        }
    }
}
