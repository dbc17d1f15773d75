// Data containers: typed reads without widening, absent keys and indexes,
// Contains, the enumerator and MpVec3D.
using System;
using System.Collections;
using System.Collections.Generic;
using Mpx.Entities.Data;
using Mpx.Exceptions;
using Mpx.Util;
using NUnit.Framework;

namespace NetClientTests
{
    [TestFixture]
    public class DataContainerTests
    {
        [Test]
        public void ObjectReadsOfAbsentKeys()
        {
            var obj = new MpDataObject();
            Assert.AreEqual(0, obj.GetInt("x"));
            Assert.AreEqual(0.0, obj.GetDouble("x"));
            Assert.IsFalse(obj.GetBool("x"));
            Assert.IsNull(obj.GetUtfString("x"));
            Assert.IsNull(obj.GetIntArray("x"));
            Assert.IsNull(obj.GetMpObject("x"));
            Assert.Throws<KeyNotFoundException>(() => obj.GetData("x"));
            Assert.Throws<KeyNotFoundException>(() => obj.GetClass("x"));
            Assert.IsTrue(obj.IsNull("x"));
            obj.PutNull("n");
            Assert.IsTrue(obj.IsNull("n"));
            Assert.IsTrue(obj.ContainsKey("n"));
            Assert.IsNull(obj.GetUtfString("n"), "no value reads as nothing");
            Assert.Throws<InvalidCastException>(() => obj.GetInt("n"), "no value is not a number");
        }

        [Test]
        public void TypedReadsDoNotWiden()
        {
            var obj = new MpDataObject();
            obj.PutShort("s", 5);
            obj.PutBool("b", true);
            obj.PutIntArray("ia", new[] { 1 });
            obj.PutInt("i", 3);
            Assert.Throws<InvalidCastException>(() => obj.GetInt("s"));
            Assert.Throws<InvalidCastException>(() => obj.GetByte("b"));
            Assert.Throws<InvalidCastException>(() => obj.GetShortArray("ia"));
            Assert.Throws<InvalidCastException>(() => obj.GetUtfString("i"));
            Assert.Throws<InvalidCastException>(() => obj.GetValue<long>("i"));
            Assert.AreEqual(5, obj.GetShort("s"));
            Assert.IsTrue(obj.GetBool("b"));
            Assert.AreEqual(3, obj.GetValue<int>("i"));
        }

        [Test]
        public void KeysKeepInsertionOrder()
        {
            var obj = new MpDataObject();
            obj.PutInt("b", 1); obj.PutInt("a", 2); obj.PutInt("c", 3);
            obj.PutInt("a", 4);
            CollectionAssert.AreEqual(new[] { "b", "a", "c" }, obj.GetKeys());
            Assert.AreEqual(4, obj.GetInt("a"));
            obj.RemoveElement("a");
            obj.RemoveElement("missing");
            CollectionAssert.AreEqual(new[] { "b", "c" }, obj.GetKeys());
            Assert.AreEqual(2, obj.Size());
        }

        [Test]
        public void ArrayIndexes()
        {
            var array = new MpDataArray();
            array.AddInt(1); array.AddNull(); array.AddUtfString("x");
            Assert.AreEqual(0, array.GetInt(5));
            Assert.AreEqual(0, array.GetValue<int>(3));
            Assert.IsNull(array.GetUtfString(3));
            Assert.Throws<ArgumentOutOfRangeException>(() => array.GetInt(-1));
            Assert.Throws<ArgumentOutOfRangeException>(() => array.GetElementAt(3));
            Assert.Throws<ArgumentOutOfRangeException>(() => array.GetWrappedElementAt(3));
            Assert.Throws<ArgumentOutOfRangeException>(() => array.GetClass(3));
            Assert.IsTrue(array.IsNull(3));
            Assert.IsTrue(array.IsNull(1));
            Assert.IsFalse(array.IsNull(0));
            Assert.IsNull(array.RemoveElementAt(3));
            Assert.AreEqual(3, array.Size());
            Assert.AreEqual("x", array.RemoveElementAt(2));
            Assert.AreEqual(2, array.Count);
            Assert.Throws<InvalidCastException>(() => array.GetBool(0));
        }

        [Test]
        public void ContainsComparesValues()
        {
            var array = new MpDataArray();
            array.AddInt(7); array.AddUtfString("s");
            Assert.IsTrue(array.Contains(7));
            Assert.IsTrue(array.Contains("s"));
            Assert.IsFalse(array.Contains((short)7));
            Assert.IsFalse(array.Contains(null));
            array.AddNull();
            Assert.IsTrue(array.Contains(null));
            Assert.Throws<MpError>(() => array.Contains(new MpDataObject()));
            Assert.Throws<MpError>(() => array.Contains(new MpDataArray()));
        }

        [Test]
        public void EnumeratorAndCollection()
        {
            var empty = new MpDataArray().GetEnumerator();
            Assert.Throws<InvalidOperationException>(() => { var c = empty.Current; });
            Assert.IsFalse(empty.MoveNext());
            Assert.IsFalse(empty.MoveNext());
            Assert.Throws<InvalidOperationException>(() => { var c = empty.Current; });

            var array = new MpDataArray();
            array.AddInt(1); array.AddUtfString("two");
            var seen = new List<object>();
            foreach (object value in array)
                seen.Add(value);
            CollectionAssert.AreEqual(new object[] { 1, "two" }, seen);
            var e = array.GetEnumerator();
            while (e.MoveNext()) { }
            e.Reset();
            Assert.IsTrue(e.MoveNext());
            Assert.AreEqual(1, e.Current);

            var copy = new MpDataWrapper[3];
            array.CopyTo(copy, 1);
            Assert.IsNull(copy[0]);
            Assert.AreEqual("two", copy[2].Data);
            Assert.IsFalse(array.IsSynchronized);
            Assert.AreSame(array, array.SyncRoot);
        }

        [Test]
        public void FromBinaryOfTheOtherKind()
        {
            var array = new MpDataArray();
            array.AddInt(1);
            Assert.AreEqual(1, MpDataArray.NewFromBinaryData(array.ToBinary()).GetInt(0));
            Assert.Throws<MpCodecError>(() => MpDataObject.NewFromBinaryData(array.ToBinary()));
        }

        [Test]
        public void Vec3D()
        {
            var v = MpVec3D.FromArray(new[] { 1f, 2f, 3f });
            Assert.IsTrue(v.IsFloat);
            Assert.AreEqual(new[] { 1f, 2f, 3f }, v.ToFloatArray());
            Assert.AreEqual(new[] { 0, 0, 0 }, v.ToIntArray());
            var i = MpVec3D.FromArray(new[] { 4, 5, 6 });
            Assert.IsFalse(i.IsFloat);
            Assert.AreEqual(6, i.IntZ);
            Assert.AreEqual(0, new MpVec3D(1, 2).IntZ);
            Assert.Throws<ArgumentException>(() => MpVec3D.FromArray(new[] { 1, 2 }));
            Assert.Throws<ArgumentException>(() => MpVec3D.FromArray(new[] { 1.0, 2.0, 3.0 }));
            Assert.Throws<ArgumentException>(() => MpVec3D.FromFloatArray(new float[4]));
            Assert.AreEqual("(1.5, 2, 3)", new MpVec3D(1.5f, 2f, 3f).ToString());
            Assert.AreEqual("(1, 2, 0)", new MpVec3D(1, 2).ToString());
        }
    }
}
