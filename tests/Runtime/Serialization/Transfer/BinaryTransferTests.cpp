// Binary forms of every field shape, byte for byte; the whole-object services;
// and the bound on element counts read from a stream.
#include <gtest/gtest.h>

#include <functional>
#include "Runtime/Serialization/ByteVectorWriter.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "tests/Support/LogCapture.h"
#include "tests/Runtime/Serialization/Transfer/SampleObjects.h"

namespace
{
// Checks the binary format from both sides: values are written and compared with literal bytes,
// and literal bytes are read back and compared with values. Field tests drive a write or read
// visitor through WriteBytes and ReadBytes, where the reading lambda has to repeat the order of
// the writing one because the stream holds no field names. Whole-object tests go through the
// serialise, deserialise and copy functions instead. A LogCapture placed before the call under
// test collects the reports, so its count also shows when nothing was reported.
typedef std::vector<uint8_t> Bytes;

// The two std::function members hide the value's type, so cases of different types can sit in one
// array and run through one loop.
struct ShapeCase
{
    const char* name;
    Bytes expected;
    std::function<Bytes()> write;
    // Reads the bytes back; returns the end position and whether the value came back equal.
    std::function<std::pair<size_t, bool>(const Bytes&)> read;
};

// Builds a case whose lambdas hold their own copies of the value, so the case stays usable after
// this function returns.
template<class T>
ShapeCase Shape(const char* name, T value, Bytes expected)
{
    ShapeCase c;
    c.name = name;
    c.expected = std::move(expected);
    c.write = [value]() {
        return WriteBytes([&](BinaryWriteTransfer& transfer) {
            // The captured value is const inside this lambda, while Transfer is written for
            // reading and writing alike and gets a modifiable object.
            T copy = value;
            transfer.Transfer(copy, "field");
        });
    };
    c.read = [value](const Bytes& bytes) {
        // Starts from a value-initialised result, so equality has to come from the bytes that were
        // read, except where the expected value is itself the default, as with the empty string.
        T result{};
        size_t end = ReadBytes(bytes, [&](BinaryReadTransfer& transfer) { transfer.Transfer(result, "field"); });
        return std::make_pair(end, result == value);
    };
    return c;
}

// Spells out little-endian order whatever the machine's own order is: 0x3F800000, the float 1.0,
// becomes 00 00 80 3F.
Bytes Le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// SetUp runs before each test, so the registration is repeated within one process. It has to come
// before ProduceObject, which finds the sample classes by their IDs.
class BinaryTransferTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterSampleClasses(); }
};

// Answers (1, ID * 10) for every ID, and back.
class FileIDProvider : public PersistentObjectProvider
{
public:
    Object* LoadObject(InstanceID) override { return nullptr; }
    Object* LoadObjectThreadSafe(InstanceID) override { return nullptr; }
    bool IsObjectLoadable(InstanceID) override { return false; }
    void MakeObjectUnpersistent(InstanceID, int) override {}
    // Maps instance ID 7 to file index 1 and local identifier 70.
    LocalSerializedObjectIdentifier InstanceIDToFileAndPathID(InstanceID id) override
    {
        LocalSerializedObjectIdentifier local;
        local.localSerializedFileIndex = 1;
        local.localIdentifierInFile = id * 10;
        return local;
    }
    // Not an exact inverse: (1, 70) gives 70 / 10 + 1 * 1000 = 1007 and not 7. The offset shows
    // that the file index was read and passed on too.
    InstanceID FileAndPathIDToInstanceID(int32_t fileID, int32_t pathID) override { return pathID / 10 + fileID * 1000; }
};
}

TEST_F(BinaryTransferTest, BinaryFormsOfEveryShape)
{
    Vector3Sample v;
    v.x = 1.0f;
    v.y = -2.0f;
    v.z = 0.5f;
    // The literals fix the padding rules. A string is a 4-byte count, its characters and zeros up
    // to a multiple of 4, so "abcde" takes 4 + 5 + 3 = 12 bytes and "abcd" has no padding. Vectors
    // add none: three UInt8 take 7 bytes, and the nested SInt16 case takes 4 + (4 + 2) + 4 = 14,
    // which puts the second inner count at offset 10. A reference outside a file is its instance
    // ID followed by four zero bytes.
    const ShapeCase cases[] = {
        Shape<int32_t>("int", 0x01020304, {0x04, 0x03, 0x02, 0x01}),
        Shape<int32_t>("negative int", -2, {0xFE, 0xFF, 0xFF, 0xFF}),
        Shape<uint32_t>("unsigned int", 0xA0B0C0D0u, {0xD0, 0xC0, 0xB0, 0xA0}),
        Shape<float>("float", 1.0f, {0x00, 0x00, 0x80, 0x3F}),
        Shape<double>("double", -2.0, {0, 0, 0, 0, 0, 0, 0x00, 0xC0}),
        Shape<bool>("bool", true, {0x01}),
        Shape<uint8_t>("UInt8", 0xAB, {0xAB}),
        Shape<char>("char", 'z', {'z'}),
        Shape<int16_t>("SInt16", -3, {0xFD, 0xFF}),
        Shape<uint16_t>("UInt16", 0x1234, {0x34, 0x12}),
        Shape<int64_t>("SInt64", 0x0102030405060708LL, {8, 7, 6, 5, 4, 3, 2, 1}),
        Shape<uint64_t>("UInt64", 1, {1, 0, 0, 0, 0, 0, 0, 0}),
        Shape<std::string>("string abc", "abc", {3, 0, 0, 0, 'a', 'b', 'c', 0}),
        Shape<std::string>("empty string", "", {0, 0, 0, 0}),
        Shape<std::string>("string of 4", "abcd", {4, 0, 0, 0, 'a', 'b', 'c', 'd'}),
        Shape<std::string>("string of 5", "abcde", {5, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 0, 0, 0}),
        Shape<std::vector<int32_t>>("vector of int", {1, -1}, {2, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}),
        Shape<std::vector<int32_t>>("empty vector", {}, {0, 0, 0, 0}),
        Shape<std::vector<uint8_t>>("vector of UInt8 (no alignment)", {7, 8, 9}, {3, 0, 0, 0, 7, 8, 9}),
        Shape<std::vector<std::string>>("vector of strings", {"a", ""}, {2, 0, 0, 0, 1, 0, 0, 0, 'a', 0, 0, 0, 0, 0, 0, 0}),
        Shape<std::vector<std::vector<int16_t>>>("vector of vectors", {{5}, {}}, {2, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 0, 0}),
        Shape<Vector3Sample>("structure", v, Cat({Le32(0x3F800000), Le32(0xC0000000), Le32(0x3F000000)})),
        Shape<PPtr<SampleObject>>("reference, not for a file", PPtr<SampleObject>(-12), {0xF4, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}),
    };
    for (const ShapeCase& c : cases)
    {
        Bytes written = c.write();
        EXPECT_EQ(written, c.expected) << c.name;
        // Reads the literal bytes and not the written ones, so a writer and a reader that share
        // the same mistake can't agree with each other and pass.
        std::pair<size_t, bool> read = c.read(c.expected);
        // The end position shows that padding was consumed as well: for the string of 5 it is 12
        // and not 9.
        EXPECT_EQ(read.first, c.expected.size()) << c.name;
        EXPECT_TRUE(read.second) << c.name;
    }
}

// Padding comes from Align calls and not from the type of the next field, and both visitors must
// make those calls at the same places.
TEST_F(BinaryTransferTest, AlignmentIsCountedFromTheStreamStart)
{
    // A bool then an int without Align: the int starts at offset 1.
    Bytes unaligned = WriteBytes([](BinaryWriteTransfer& t) {
        bool flag = true;
        int32_t value = 42;
        t.Transfer(flag, "flag");
        t.Transfer(value, "value");
    });
    EXPECT_EQ(unaligned, (Bytes{1, 42, 0, 0, 0}));

    Bytes aligned = WriteBytes([](BinaryWriteTransfer& t) {
        bool flag = true;
        uint8_t byte = 9;
        int32_t value = 42;
        t.Transfer(flag, "flag");
        t.Transfer(byte, "byte");
        // Two bytes are written so far, so this adds two zeros and the int starts at offset 4.
        t.Align();
        t.Align(); // already aligned: nothing more
        t.Transfer(value, "value");
    });
    EXPECT_EQ(aligned, (Bytes{1, 9, 0, 0, 42, 0, 0, 0}));

    bool flag = false;
    uint8_t byte = 0;
    int32_t value = 0;
    size_t end = ReadBytes(aligned, [&](BinaryReadTransfer& t) {
        t.Transfer(flag, "flag");
        t.Transfer(byte, "byte");
        // Without this call the int would be read from offset 2, as 00 00 2A 00, and give 2752512
        // instead of 42.
        t.Align();
        t.Transfer(value, "value");
    });
    EXPECT_EQ(end, 8u);
    EXPECT_TRUE(flag);
    EXPECT_EQ(byte, 9);
    EXPECT_EQ(value, 42);
}

// A blob takes two calls: the first transfers the 4-byte size, the second the contents and the
// zeros up to a multiple of 4.
TEST_F(BinaryTransferTest, RawBlobs)
{
    struct Case
    {
        Bytes blob;
        Bytes expected;
    };
    const Case cases[] = {
        {{1, 2, 3, 4, 5}, {5, 0, 0, 0, 1, 2, 3, 4, 5, 0, 0, 0}},
        {{}, {0, 0, 0, 0}},
        {{9, 9, 9, 9}, {4, 0, 0, 0, 9, 9, 9, 9}},
    };
    for (const Case& c : cases)
    {
        Bytes written = WriteBytes([&](BinaryWriteTransfer& t) {
            uint32_t size = static_cast<uint32_t>(c.blob.size());
            t.TransferTypelessData(size, nullptr, "blob");
            t.TransferTypelessDataContents(size, c.blob.data());
        });
        EXPECT_EQ(written, c.expected);

        // Read into memory, then skip with a null destination; then a marker after the blob.
        Bytes withMarker = c.expected;
        // The marker shows where the reader stands after the blob. For the 5-byte blob it has to
        // be found at offset 12, after 4 + 5 + 3 bytes, whether the contents were stored or
        // skipped.
        withMarker.insert(withMarker.end(), {0x77, 0, 0, 0});
        for (bool skip : {false, true})
        {
            // Larger than the biggest blob here, since the contents call gets a bare pointer and
            // no capacity.
            Bytes back(64, 0xEE);
            uint32_t size = 0;
            int32_t marker = 0;
            size_t end = ReadBytes(withMarker, [&](BinaryReadTransfer& t) {
                t.TransferTypelessData(size, nullptr, "blob");
                // The size was filled in by the call before, so the two can't change places.
                t.TransferTypelessDataContents(size, skip ? nullptr : back.data());
                t.Transfer(marker, "marker");
            });
            EXPECT_EQ(size, c.blob.size());
            EXPECT_EQ(marker, 0x77);
            EXPECT_EQ(end, withMarker.size());
            if (!skip)
            {
                // Compares just the blob's length; the rest of the buffer still holds filler.
                EXPECT_TRUE(std::equal(c.blob.begin(), c.blob.end(), back.begin()));
            }
        }
    }
}

// With the serialized-file flag a reference is stored as a file index and a local identifier,
// obtained from the installed provider, instead of the plain instance ID.
TEST_F(BinaryTransferTest, ReferencesForAFileGoThroughTheRemapper)
{
    FileIDProvider provider;
    SetPersistentObjectProvider(&provider);
    Bytes written = WriteBytes(
        [](BinaryWriteTransfer& t) {
            PPtr<SampleObject> reference(7);
            t.Transfer(reference, "m_Ref");
        },
        kReadWriteFromSerializedFile);
    // ID 7 has become file index 1 and local identifier 70, both as 4-byte integers.
    EXPECT_EQ(written, (Bytes{1, 0, 0, 0, 70, 0, 0, 0}));

    PPtr<SampleObject> back;
    ReadBytes(
        written, [&](BinaryReadTransfer& t) { t.Transfer(back, "m_Ref"); }, kReadWriteFromSerializedFile);
    // Getting 7 here would mean that the provider's reverse mapping had not been used.
    EXPECT_EQ(back.GetInstanceID(), 1007);
    // The provider lives on this function's stack, so the global pointer to it has to be cleared
    // before the function returns.
    SetPersistentObjectProvider(nullptr);
}

// Fixes the order and padding of a complete object, then reads the same bytes into a second object
// of the same class.
TEST_F(BinaryTransferTest, WholeObjectRoundTripAndExactLayout)
{
    SampleObject* source =
        static_cast<SampleObject*>(ProduceObject(kSampleObjectClassID, 0, kMemBaseObject, kCreateObjectDefault));
    source->m_Int = 5;
    source->m_Enabled = true;
    source->m_Byte = 2;
    source->m_Name = "hi";
    source->m_Values = {3};
    source->m_Position.x = 1.0f;
    source->m_Other = PPtr<SampleObject>(-20);
    source->m_Names = {"xyz"};
    source->m_Blob = {0xAA};

    Bytes bytes;
    SerializeObjectToBytes(*source, bytes, 0);
    // The pieces add up to 64 bytes. Bool and UInt8 share one 4-byte group thanks to the Align
    // after them, and the flags are 0, so the reference keeps its raw ID of -20 with a zero word
    // behind it.
    const Bytes expected = Cat({
        Le32(5),
        {1, 2, 0, 0}, // int, bool, UInt8, Align
        Le32(2),
        {'h', 'i', 0, 0}, // string
        Le32(1),
        Le32(3), // vector<int>
        Le32(0x3F800000),
        Le32(0),
        Le32(0), // Vector3f
        Le32(static_cast<uint32_t>(-20)),
        Le32(0), // reference
        Le32(1),
        Le32(3),
        {'x', 'y', 'z', 0}, // vector<string>
        Le32(1),
        {0xAA, 0, 0, 0}, // blob
    });
    EXPECT_EQ(bytes, expected);

    SampleObject* destination =
        static_cast<SampleObject*>(ProduceObject(kSampleObjectClassID, 0, kMemBaseObject, kCreateObjectDefault));
    LogCapture log;
    DeserializeObjectFromBytes(*destination, bytes, 0);
    // No report means that the read neither ran past the 64 bytes nor refused a count.
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_EQ(destination->m_Int, 5);
    EXPECT_TRUE(destination->m_Enabled);
    EXPECT_EQ(destination->m_Name, "hi");
    EXPECT_EQ(destination->m_Values, std::vector<int32_t>{3});
    EXPECT_EQ(destination->m_Other.GetInstanceID(), -20);
    EXPECT_EQ(destination->m_Names, std::vector<std::string>{"xyz"});
    EXPECT_EQ(destination->m_Blob, Bytes{0xAA});
    DestroyObject(source);
    DestroyObject(destination);
}

TEST_F(BinaryTransferTest, LongValuesCrossManyBlocks)
{
    // The repeating alphabet has a period of 26, which divides no power of two, so a block read
    // twice or left out shifts the letters and shows up.
    std::string longText(1000, 'q');
    for (size_t i = 0; i < longText.size(); ++i)
        longText[i] = static_cast<char>('a' + i % 26);
    std::vector<int32_t> values(300);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<int32_t>(i * 7919);
    Bytes bytes = WriteBytes([&](BinaryWriteTransfer& t) {
        bool flag = true; // shifts everything off the 4-byte grid
        t.Transfer(flag, "flag");
        t.Transfer(longText, "text");
        t.Transfer(values, "values");
    });
    // The text fills offsets 5 to 1004, three zeros bring the stream to 1008, and the vector's
    // count and 300 ints follow, 2212 bytes in total. The padding is counted from the stream
    // start, which is why it is 3 here although the text's own length is a multiple of 4.
    ASSERT_EQ(bytes.size(), 1 + 4 + 1000 + 3 + 4 + 300 * 4u);
    bool flag = false;
    std::string text;
    std::vector<int32_t> back;
    size_t end = ReadBytes(bytes, [&](BinaryReadTransfer& t) {
        t.Transfer(flag, "flag");
        t.Transfer(text, "text");
        t.Transfer(back, "values");
    });
    EXPECT_EQ(end, bytes.size());
    EXPECT_EQ(text, longText);
    EXPECT_EQ(back, values);
}

// A count is compared with the bytes that are left before memory is reserved for it. A refused
// vector or string ends up empty, not partly filled.
TEST_F(BinaryTransferTest, CountsPastTheRemainingBytesAreRefusedBeforeAllocating)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
    };
    // In the last case three ints need 12 bytes and 8 are left. The two that are present are not
    // delivered either.
    const Case cases[] = {
        {"huge vector count", Cat({Le32(0x7FFFFFFF), Le32(1)})},
        {"negative vector count", Cat({Le32(0xFFFFFFFF), Le32(1)})},
        {"count one element too many", Cat({Le32(3), Le32(1), Le32(2)})},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        // Starts non-empty, so an empty result shows that the refusal cleared the old contents.
        std::vector<int32_t> values{42};
        int32_t after = -1;
        ReadBytes(c.bytes, [&](BinaryReadTransfer& t) {
            t.Transfer(values, "values");
            t.Transfer(after, "after");
        });
        EXPECT_TRUE(values.empty()) << c.name;
        // Has to be an ASSERT, because the next lines index the first entry.
        ASSERT_GE(log.Count(), 1u) << c.name;
        EXPECT_NE(log.Entries()[0].message.find("is corrupted! Remove it and launch norva again!"), std::string::npos) << c.name;
        EXPECT_EQ(log.Entries()[0].mode, LogMode::CorruptedFile) << c.name;
    }

    // Strings and blobs are bounded the same way.
    LogCapture log;
    std::string text = "keep";
    // Claims 100 characters where 4 bytes remain; the old text is dropped as well.
    ReadBytes(Cat({Le32(100), {'a', 'b', 'c', 'd'}}), [&](BinaryReadTransfer& t) { t.Transfer(text, "text"); });
    EXPECT_EQ(text, "");
    uint32_t blobSize = 1;
    // The claimed size is 2147483648 with 2 bytes left. The caller gets 0, so a buffer sized from
    // the result stays empty.
    ReadBytes(Cat({Le32(0x80000000u), {1, 2}}),
              [&](BinaryReadTransfer& t) { t.TransferTypelessData(blobSize, nullptr, "blob"); });
    EXPECT_EQ(blobSize, 0u);
    // Each refusal passes both the source's end and the window's end: two reports each.
    EXPECT_EQ(log.Count(), 4u);
}

// Running out of data doesn't stop the read: the fields still to come are read as zeros.
TEST_F(BinaryTransferTest, TruncatedObjectsReadZerosAndReport)
{
    SampleObject* object =
        static_cast<SampleObject*>(ProduceObject(kSampleObjectClassID, 0, kMemBaseObject, kCreateObjectDefault));
    object->m_Name = "stays?";
    LogCapture log;
    // Six bytes cover the int, the bool and the UInt8. Align then moves to offset 8, and the
    // string's count would take bytes 8 to 11, which gives the "12 > 6" in the report.
    DeserializeObjectFromBytes(*object, Bytes{7, 0, 0, 0, 1, 9}, 0);
    EXPECT_EQ(object->m_Int, 7);
    EXPECT_TRUE(object->m_Enabled);
    EXPECT_EQ(object->m_Byte, 9);
    // The count was read as zero, so the earlier name is replaced by an empty one.
    EXPECT_EQ(object->m_Name, "");
    ASSERT_GE(log.Count(), 1u);
    EXPECT_EQ(log.Entries()[0].message,
              "The file 'MemoryStream' is corrupted! Remove it and launch norva again!\n[Position out of bounds! 12 > 6]");
    DestroyObject(object);
}

namespace
{
// Skips far past its data: the whole-object read must say so.
class SkippingObject : public SampleObject
{
public:
    using SampleObject::SampleObject;
    void TransferRead(BinaryReadTransfer& transfer) override
    {
        uint32_t size = 0;
        // Reads four zero bytes as the size, which leaves the position at 4; the skip then moves
        // it to 68, far beyond the 8 bytes given.
        transfer.TransferTypelessData(size, nullptr, "blob");
        transfer.GetCachedReader().Skip(64);
    }
};
}

TEST_F(BinaryTransferTest, ReadingBeyondTheArrayIsReported)
{
    SkippingObject object(kMemBaseObject, kCreateObjectDefault);
    LogCapture log;
    DeserializeObjectFromBytes(object, Bytes{0, 0, 0, 0, 1, 2, 3, 4}, 0);
    ASSERT_FALSE(log.Entries().empty());
    // Looks at the last entry, since out-of-bounds reports from the reader may come before the one
    // for the whole object.
    EXPECT_EQ(log.Entries().back().message, "Error while reading serialized data.");
    EXPECT_EQ(log.Entries().back().mode, LogMode::Error);
}

// A copy needs the same class and, where the layout depends on the object, the same type tree.
// When it is refused, the destination keeps its values.
TEST_F(BinaryTransferTest, CopyObjectStateCopiesOnlyBetweenMatchingTypes)
{
    SampleObject* source =
        static_cast<SampleObject*>(ProduceObject(kSampleObjectClassID, 0, kMemBaseObject, kCreateObjectDefault));
    SampleObject* destination =
        static_cast<SampleObject*>(ProduceObject(kSampleObjectClassID, 0, kMemBaseObject, kCreateObjectDefault));
    TransformLike* other =
        static_cast<TransformLike*>(ProduceObject(kTransformLikeClassID, 0, kMemBaseObject, kCreateObjectDefault));
    source->m_Name = "copied";
    source->m_Values = {1, 2, 3};

    LogCapture log;
    CopyObjectState(*source, *destination);
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_EQ(destination->m_Name, "copied");
    EXPECT_EQ(destination->m_Values, (std::vector<int32_t>{1, 2, 3}));
    // A successful copy wakes the destination exactly once, in this mode.
    EXPECT_EQ(destination->awakeModes, std::vector<int>{kInstantiateOrStateChangeAwake});

    destination->m_Name = "untouched";
    // The mismatch is tried in both directions, and each call adds one report.
    CopyObjectState(*source, *other);
    CopyObjectState(*other, *destination);
    ASSERT_EQ(log.Count(), 2u);
    EXPECT_EQ(log.Entries()[0].message, "Source and Destination Types do not match");
    EXPECT_EQ(log.Entries()[0].mode, LogMode::Error);
    EXPECT_EQ(destination->m_Name, "untouched");
    // Still the one awake from the first copy: a refused copy doesn't wake the object.
    EXPECT_EQ(destination->awakeModes.size(), 1u);

    // Objects whose layout varies per object compare type trees first.
    ScriptLike* a = static_cast<ScriptLike*>(ProduceObject(kScriptLikeClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ScriptLike* b = static_cast<ScriptLike*>(ProduceObject(kScriptLikeClassID, 0, kMemBaseObject, kCreateObjectDefault));
    a->m_Speed = 3.5f;
    // Gives this object a field that the other one lacks, so their type trees differ although the
    // class is the same.
    a->m_HasExtra = true;
    log.Clear();
    CopyObjectState(*a, *b);
    // One report and a speed still at zero: the copy was refused as a whole, not just for the
    // extra field.
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_EQ(b->m_Speed, 0.0f);
    // Now both have the extra field, the trees match and the next copy goes through without a
    // second report.
    b->m_HasExtra = true;
    a->m_Extra = 11;
    CopyObjectState(*a, *b);
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_EQ(b->m_Speed, 3.5f);
    EXPECT_EQ(b->m_Extra, 11);

    // The list type is spelled out because the pointers have different types and none could be
    // deduced.
    for (Object* object : std::initializer_list<Object*>{source, destination, other, a, b})
        DestroyObject(object);
}

// The writer starts at a given offset, extends the vector when the data needs it, and adds no
// padding, unlike strings sent through a transfer visitor.
TEST(ByteVectorWriter, WritesLengthPrefixedStringsAndGrowsExactly)
{
    Bytes bytes{0xEE, 0xEE};
    ByteVectorWriter writer(bytes, 2);
    writer.WriteString("ab");
    EXPECT_EQ(bytes, (Bytes{0xEE, 0xEE, 2, 0, 0, 0, 'a', 'b'}));
    // 2 + 4 + 2: the starting offset counts as part of the position.
    EXPECT_EQ(writer.GetOffset(), 8u);
    // An empty string still writes its 4-byte count, hence 12 bytes.
    writer.WriteString("");
    EXPECT_EQ(bytes.size(), 12u);

    // A long enough vector is overwritten in place, not grown.
    Bytes roomy(20, 0xCC);
    ByteVectorWriter inPlace(roomy, 0);
    inPlace.WriteString("xyz");
    EXPECT_EQ(roomy.size(), 20u);
    // The eighth byte keeps its filler, which shows that no terminator or padding follows the
    // three characters.
    EXPECT_EQ((Bytes(roomy.begin(), roomy.begin() + 8)), (Bytes{3, 0, 0, 0, 'x', 'y', 'z', 0xCC}));
}
