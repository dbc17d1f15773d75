// The collection surrogates with the class library's binary and SOAP
// formatters, and the small attribute and stack types beside them.
using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using System.Runtime.Serialization;
using System.Runtime.Serialization.Formatters.Binary;
using System.Runtime.Serialization.Formatters.Soap;
using NorvaEngine.Serialization;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class SurrogateTests
    {
        static IFormatter[] Formatters()
        {
            return new IFormatter[] { new BinaryFormatter(), new SoapFormatter() };
        }

        static object RoundTrip(IFormatter formatter, object value)
        {
            formatter.SurrogateSelector = new CollectionSurrogateSelector();
            MemoryStream stream = new MemoryStream();
            formatter.Serialize(stream, value);
            stream.Position = 0;
            return formatter.Deserialize(stream);
        }

        [Test, TestCaseSource("Formatters")]
        public void ListsRoundTrip(IFormatter formatter)
        {
            foreach (int[] contents in new int[][] { new int[0], new[] { 7 }, new[] { 3, -1, 2, int.MaxValue } })
            {
                List<int> back = (List<int>)RoundTrip(formatter, new List<int>(contents));
                CollectionAssert.AreEqual(contents, back);
                back.Add(5);
                Assert.AreEqual(contents.Length + 1, back.Count);
            }
        }

        [Test, TestCaseSource("Formatters")]
        public void DictionariesRoundTrip(IFormatter formatter)
        {
            var empty = (Dictionary<string, int>)RoundTrip(formatter, new Dictionary<string, int>());
            Assert.AreEqual(0, empty.Count);
            var source = new Dictionary<string, int> { { "one", 1 }, { "two", 2 }, { "", -3 } };
            var back = (Dictionary<string, int>)RoundTrip(formatter, source);
            CollectionAssert.AreEquivalent(source, back);
            back.Add("four", 4);
            Assert.AreEqual(4, back.Count);
            // The comparer travels with it.
            var folded = new Dictionary<string, int>(StringComparer.OrdinalIgnoreCase) { { "Key", 1 } };
            Assert.AreEqual(1, ((Dictionary<string, int>)RoundTrip(formatter, folded))["KEY"]);
        }

        [Test]
        public void SurrogateChoice()
        {
            var selector = new CollectionSurrogateSelector();
            var context = new StreamingContext();
            ISurrogateSelector chosen;
            ISerializationSurrogate list = selector.GetSurrogate(typeof(List<int>), context, out chosen);
            Assert.AreSame(selector, chosen);
            Assert.AreSame(ListSurrogate.Shared, list);
            Assert.AreSame(list, selector.GetSurrogate(typeof(List<string>), context, out chosen));
            ISerializationSurrogate first = selector.GetSurrogate(typeof(Dictionary<string, int>), context, out chosen);
            Assert.AreSame(selector, chosen);
            Assert.IsInstanceOf<DictionarySurrogate<string, int>>(first);
            Assert.AreNotSame(first, selector.GetSurrogate(typeof(Dictionary<string, int>), context, out chosen));
            foreach (Type other in new[] { typeof(int[]), typeof(ArrayList), typeof(HashSet<int>) })
            {
                chosen = selector;
                Assert.IsNull(selector.GetSurrogate(other, context, out chosen), other.Name);
                Assert.IsNull(chosen, other.Name);
            }
            Assert.Throws<NotImplementedException>(() => selector.ChainSelector(null));
            Assert.Throws<NotImplementedException>(() => selector.GetNextSelector());
        }

        static SerializationInfo Info(Type type)
        {
            return new SerializationInfo(type, new FormatterConverter());
        }

        [Test]
        public void ListEntries()
        {
            SerializationInfo info = Info(typeof(List<int>));
            ListSurrogate.Shared.GetObjectData(new List<int> { 4, 5 }, info, new StreamingContext());
            Assert.AreEqual(3, info.MemberCount);
            // Count zero: the element entry is never read.
            SerializationInfo zero = Info(typeof(List<int>));
            zero.AddValue("_size", 0);
            var target = new List<int> { 9 };
            Assert.AreSame(target, ListSurrogate.Shared.SetObjectData(target, zero, new StreamingContext(), null));
            CollectionAssert.AreEqual(new[] { 9 }, target);
            // Fewer elements than the count: what was read stays, and it raises.
            SerializationInfo shortInfo = Info(typeof(List<int>));
            shortInfo.AddValue("_size", 3);
            shortInfo.AddValue("_items", new[] { 1, 2 });
            var partial = new List<int>();
            Assert.Throws<InvalidOperationException>(() =>
                ListSurrogate.Shared.SetObjectData(partial, shortInfo, new StreamingContext(), null));
            CollectionAssert.AreEqual(new[] { 1, 2 }, partial);
            Assert.Throws<InvalidCastException>(() => ListSurrogate.Shared.GetObjectData(5, Info(typeof(int)), new StreamingContext()));
            Assert.Throws<IndexOutOfRangeException>(() => ListSurrogate.ArrayFromList(new ArrayList()));
        }

        [Test]
        public void ADictionaryOfThreeEntriesReadsEmpty()
        {
            SerializationInfo info = Info(typeof(Dictionary<string, int>));
            info.AddValue("Version", 1);
            info.AddValue("Comparer", EqualityComparer<string>.Default, typeof(IEqualityComparer<string>));
            info.AddValue("HashSize", 0);
            var surrogate = new DictionarySurrogate<string, int>();
            var read = (Dictionary<string, int>)surrogate.SetObjectData(null, info, new StreamingContext(), null);
            Assert.AreEqual(0, read.Count);
        }

        [Test]
        public void SmallTypes()
        {
            Assert.AreEqual("Required", new RuleNameAttribute(RuleKind.Required).ToString());
            Assert.AreEqual("any name", new RuleNameAttribute("any name").ToString());
            Assert.AreEqual("m_Old", new FormerlySerializedAsAttribute("m_Old").previousName);
            ObjectStack stack = new ObjectStack();
            Assert.AreEqual(0, stack.Count);
            stack.Push(1);
            Assert.AreEqual(1, stack.Pop());
        }
    }
}
