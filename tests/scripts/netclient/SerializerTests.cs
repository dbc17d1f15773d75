// The binary object format: wire vectors, decoder refusals and class objects.
using System;
using System.Collections;
using Mpx.Entities.Data;
using Mpx.Exceptions;
using Mpx.Util;
using NUnit.Framework;

namespace NetClientTests
{
    public class Pet : MpSerializableType
    {
        public int Age;
        string name;
        public Hashtable Tags;
        public ArrayList Toys;
        public Pet Friend;

        public string Name { get { return name; } set { name = value; } }
    }

    public class Kennel : MpSerializableType
    {
        public int[] Slots = new int[0];
    }

    // Implements the marker but is never registered.
    public class Stray : MpSerializableType
    {
        public int Age;
    }

    [TestFixture]
    public class SerializerTests
    {
        [TestFixtureSetUp]
        public void RegisterTypes()
        {
            MpSerializableTypes.Register(typeof(Pet));
            MpSerializableTypes.Register(typeof(Kennel));
        }

        static string Hex(ByteArray b)
        {
            return BitConverter.ToString(b.Bytes).Replace("-", " ");
        }

        static ByteArray Bytes(string hex)
        {
            var parts = hex.Split(' ');
            var data = new byte[parts.Length];
            for (int i = 0; i < parts.Length; ++i)
                data[i] = Convert.ToByte(parts[i], 16);
            return new ByteArray(data);
        }

        [Test]
        public void SingleIntEntryVector()
        {
            var obj = new MpDataObject();
            obj.PutInt("a", 7);
            Assert.AreEqual("12 00 01 00 01 61 04 00 00 00 07", Hex(obj.ToBinary()));
            Assert.AreEqual(7, MpDataObject.NewFromBinaryData(Bytes("12 00 01 00 01 61 04 00 00 00 07")).GetInt("a"));
        }

        [Test]
        public void EmptyObjectAndTooShortInput()
        {
            Assert.AreEqual("12 00 00", Hex(new MpDataObject().ToBinary()));
            Assert.AreEqual(0, MpDataObject.NewFromBinaryData(Bytes("12 00 00")).Size());
            Assert.Throws<MpCodecError>(() => MpDataObject.NewFromBinaryData(Bytes("12 00")));
            Assert.Throws<MpCodecError>(() => MpDataArray.NewFromBinaryData(Bytes("11 00")));
            Assert.Throws<MpCodecError>(() => MpDataObject.NewFromBinaryData(Bytes("11 00 00")), "wrong leading byte");
            Assert.AreEqual(0, MpDataArray.NewFromBinaryData(Bytes("11 00 00 FF")).Size(), "trailing bytes ignored");
        }

        [Test]
        public void ScalarPayloads()
        {
            var obj = MpDataObject.NewFromBinaryData(Bytes("12 00 02 00 01 62 01 02 00 01 63 02 C8"));
            Assert.IsFalse(obj.GetBool("b"), "bool byte 2 reads false");
            Assert.AreEqual(200, obj.GetByte("c"), "byte is unsigned");
            var back = new MpDataObject();
            back.PutByte("c", 200);
            Assert.AreEqual("12 00 01 00 01 63 02 C8", Hex(back.ToBinary()));
        }

        [Test]
        public void NestedArrayHasNoExtraTypeByte()
        {
            var obj = new MpDataObject();
            var array = new MpDataArray();
            array.AddShort(-2);
            array.AddNull();
            obj.PutMpArray("x", array);
            Assert.AreEqual("12 00 01 00 01 78 11 00 02 03 FF FE 00", Hex(obj.ToBinary()));
        }

        [Test]
        public void EveryTypeCodeRoundTrips()
        {
            var obj = new MpDataObject();
            obj.PutNull("n"); obj.PutBool("b", true); obj.PutByte("y", 255); obj.PutShort("s", -32768);
            obj.PutInt("i", int.MaxValue); obj.PutLong("l", long.MinValue); obj.PutFloat("f", -0.0f);
            obj.PutDouble("d", double.NegativeInfinity); obj.PutUtfString("t", "\u00e9\U0001F600");
            obj.PutBoolArray("ba", new[] { true, false }); obj.PutByteArray("by", new ByteArray(new byte[] { 1, 2 }));
            obj.PutShortArray("sa", new short[] { 1 }); obj.PutIntArray("ia", new[] { -1 });
            obj.PutLongArray("la", new long[] { 5 }); obj.PutFloatArray("fa", new[] { 1.5f });
            obj.PutDoubleArray("da", new[] { 2.5 }); obj.PutUtfStringArray("ta", new[] { "", "z" });
            obj.PutMpArray("a", new MpDataArray()); obj.PutMpObject("o", new MpDataObject());
            var back = MpDataObject.NewFromBinaryData(obj.ToBinary());
            CollectionAssert.AreEqual(obj.GetKeys(), back.GetKeys());
            Assert.IsTrue(back.IsNull("n"));
            Assert.AreEqual(255, back.GetByte("y"));
            Assert.AreEqual(long.MinValue, back.GetLong("l"));
            Assert.AreEqual(BitConverter.DoubleToInt64Bits(-0.0), BitConverter.DoubleToInt64Bits(back.GetFloat("f")));
            Assert.AreEqual("\u00e9\U0001F600", back.GetUtfString("t"));
            CollectionAssert.AreEqual(new byte[] { 1, 2 }, back.GetByteArray("by").Bytes);
            Assert.AreEqual(0, back.GetByteArray("by").Position);
            CollectionAssert.AreEqual(new[] { "", "z" }, back.GetUtfStringArray("ta"));
            CollectionAssert.AreEqual(obj.ToBinary().Bytes, back.ToBinary().Bytes);
        }

        // Each case: hex payload and the exception type it must raise.
        public static readonly object[][] Refusals =
        {
            new object[] { "12 FF FF", typeof(MpCodecError) },                       // negative entry count
            new object[] { "11 80 00", typeof(MpCodecError) },                       // negative element count
            new object[] { "12 00 01 00 01 61 0B FF FF", typeof(MpCodecError) },     // typed array count 0xFFFF
            new object[] { "12 00 01 00 01 61 0A FF FF FF FF", typeof(MpCodecError) }, // byte array count -1
            new object[] { "12 00 01 00 01 61 0A 7F FF FF FF", typeof(MpCodecError) }, // byte array larger than input
            new object[] { "12 00 01 00 01 61 0D 7F FF 00", typeof(MpCodecError) },  // long array larger than input
            new object[] { "12 7F FF 00", typeof(MpCodecError) },                     // entries larger than input
            new object[] { "12 00 01 00 01 61 13", typeof(Exception) },             // type byte 19
            new object[] { "12 00 01 00 01 61 2A", typeof(Exception) },             // unknown type byte
            new object[] { "12 00 01 00 01 61 04 00", typeof(ArgumentOutOfRangeException) }, // truncated int
            new object[] { "12 00 01 FF FF 61 04", typeof(ArgumentOutOfRangeException) },   // key longer than input
        };

        [Test, TestCaseSource("Refusals")]
        public void DecoderRefusesBadInput(string hex, Type error)
        {
            var e = Assert.Catch(() => MpDataObject.NewFromBinaryData(Bytes(hex)));
            Assert.AreEqual(error, e.GetType(), e.ToString());
        }

        [Test]
        public void DeepNestingIsRefused()
        {
            var deep = new ByteArray();
            for (int i = 0; i < 10000; ++i)
            {
                deep.WriteByte(0x12); deep.WriteShort(1); deep.WriteUTF("k");
            }
            deep.WriteByte(0x12); deep.WriteShort(0);
            var e = Assert.Throws<MpCodecError>(() => MpDataObject.NewFromBinaryData(deep));
            StringAssert.Contains("nested deeper", e.Message);

            var deepArrays = new ByteArray();
            for (int i = 0; i < 10000; ++i)
            {
                deepArrays.WriteByte(0x11); deepArrays.WriteShort(1);
            }
            Assert.Throws<MpCodecError>(() => MpDataArray.NewFromBinaryData(deepArrays));

            var allowed = new MpDataObject();
            var inner = allowed;
            for (int i = 1; i < MpDataSerializer.MaxNestingDepth; ++i)
            {
                var next = new MpDataObject();
                inner.PutMpObject("k", next);
                inner = next;
            }
            Assert.AreEqual(1, MpDataObject.NewFromBinaryData(allowed.ToBinary()).Size());
        }

        [Test]
        public void EncoderChecksKindsAndCounts()
        {
            var obj = new MpDataObject();
            obj.Put("x", new MpDataWrapper(MpDataType.Int, "text"));
            Assert.Throws<InvalidCastException>(() => obj.ToBinary());
            obj.Put("x", new MpDataWrapper(MpDataType.ShortArray, new int[1]));
            Assert.Throws<InvalidCastException>(() => obj.ToBinary());
            obj.Put("x", new MpDataWrapper(MpDataType.Int, null));
            Assert.Throws<InvalidCastException>(() => obj.ToBinary());
            obj.Put("x", new MpDataWrapper(20, 1));
            Assert.Throws<MpCodecError>(() => obj.ToBinary());

            var full = new MpDataArray();
            for (int i = 0; i < 32767; ++i)
                full.AddNull();
            Assert.AreEqual(3 + 32767, full.ToBinary().Length);
            full.AddNull();
            Assert.Throws<OverflowException>(() => full.ToBinary());
            var wide = new MpDataObject();
            for (int i = 0; i < 32768; ++i)
                wide.PutNull(i.ToString());
            Assert.Throws<OverflowException>(() => wide.ToBinary());
            var typed = new MpDataObject();
            typed.PutIntArray("a", new int[32768]);
            Assert.Throws<OverflowException>(() => typed.ToBinary());
        }

        [Test]
        public void ClassObjectsRoundTripThroughTheRegistry()
        {
            var pet = new Pet { Age = 3, Name = "Rex", Friend = new Pet { Age = 1 } };
            pet.Tags = new Hashtable { { "color", "brown" } };
            pet.Toys = new ArrayList { 1, "ball", null };
            var obj = new MpDataObject();
            obj.PutClass("pet", pet);
            var wire = obj.ToBinary();
            var back = MpDataObject.NewFromBinaryData(wire);
            Assert.AreEqual((int)MpDataType.Class, back.GetData("pet").Type);
            var copy = (Pet)back.GetClass("pet");
            Assert.AreEqual(3, copy.Age);
            Assert.AreEqual("Rex", copy.Name);
            Assert.AreEqual(1, copy.Friend.Age);
            Assert.AreEqual("brown", copy.Tags["color"]);
            CollectionAssert.AreEqual(new object[] { 1, "ball", null }, copy.Toys);
            CollectionAssert.AreEqual(wire.Bytes, back.ToBinary().Bytes);
        }

        static MpDataObject ClassObject(string className, string fieldName, MpDataWrapper value)
        {
            var descriptor = new MpDataObject();
            descriptor.PutUtfString(MpDataSerializer.FieldNameKey, fieldName);
            descriptor.Put(MpDataSerializer.FieldValueKey, value);
            var fields = new MpDataArray();
            fields.AddMpObject(descriptor);
            var obj = new MpDataObject();
            obj.PutUtfString(MpDataSerializer.ClassMarkerKey, className);
            obj.PutMpArray(MpDataSerializer.ClassFieldsKey, fields);
            var outer = new MpDataObject();
            outer.PutMpObject("c", obj);
            return outer;
        }

        [Test]
        public void PeerNamedClassesOutsideTheRegistryAreRefused()
        {
            var age = new MpDataWrapper(MpDataType.Int, 4);
            foreach (string name in new[] { typeof(Stray).FullName, "System.IO.FileInfo", "No.Such.Class" })
            {
                var wire = ClassObject(name, "Age", age).ToBinary();
                Assert.Throws<MpCodecError>(() => MpDataObject.NewFromBinaryData(wire), name);
            }
            var known = MpDataObject.NewFromBinaryData(ClassObject(typeof(Pet).FullName, "Unknown", age).ToBinary());
            Assert.AreEqual(0, ((Pet)known.GetClass("c")).Age, "unknown field names are skipped");
        }

        [Test]
        public void ResolverOutputIsCheckedBeforeConstruction()
        {
            try
            {
                MpDataSerializer.ClassResolver = n => typeof(System.IO.MemoryStream);
                var wire = ClassObject("anything", "x", new MpDataWrapper(MpDataType.Null, null)).ToBinary();
                Assert.Throws<MpCodecError>(() => MpDataObject.NewFromBinaryData(wire));
                MpDataSerializer.ClassResolver = n => n == "pet" ? typeof(Pet) : null;
                var pet = MpDataObject.NewFromBinaryData(ClassObject("pet", "Age", new MpDataWrapper(MpDataType.Int, 9)).ToBinary());
                Assert.AreEqual(9, ((Pet)pet.GetClass("c")).Age);
            }
            finally
            {
                MpDataSerializer.ClassResolver = null;
            }
        }

        [Test]
        public void OneClassKeyLeavesAnOrdinaryObject()
        {
            var obj = new MpDataObject();
            var inner = new MpDataObject();
            inner.PutUtfString(MpDataSerializer.ClassMarkerKey, typeof(Pet).FullName);
            obj.PutMpObject("o", inner);
            Assert.AreEqual((int)MpDataType.MpObject, MpDataObject.NewFromBinaryData(obj.ToBinary()).GetData("o").Type);
        }

        [Test]
        public void ClassFieldsOfUnsupportedKindsFail()
        {
            var obj = new MpDataObject();
            obj.PutClass("k", new Kennel());
            Assert.Throws<MpCodecError>(() => obj.ToBinary());
            obj.PutClass("k", new System.IO.MemoryStream());
            Assert.Throws<MpCodecError>(() => obj.ToBinary());
            obj.PutClass("k", new Pet { Tags = new Hashtable { { 1, "x" } } });
            Assert.Throws<InvalidCastException>(() => obj.ToBinary());
            obj.PutClass("k", new Pet { Toys = new ArrayList { new int[1] } });
            Assert.Throws<MpCodecError>(() => obj.ToBinary());
            Assert.Throws<ArgumentException>(() => MpSerializableTypes.Register(typeof(string)));
        }
    }
}
