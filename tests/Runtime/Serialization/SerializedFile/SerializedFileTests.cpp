// Serialized file header, metadata and object reading, on files built by the
// independent builder: accepted formats, exact error texts, and refusal of
// truncated, oversized and garbled files.
#include <memory>
#include <gtest/gtest.h>
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Serialization/BinaryReadTransfer.h"
#include "Runtime/Serialization/BinaryWriteTransfer.h"
#include "Runtime/Serialization/RemapPPtrTransfer.h"
#include "Runtime/Serialization/SerializedFile.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "tests/Runtime/Serialization/SerializedFile/SerializedFileTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
// The pair and script classes are registered with a factory, the abstract one without, and 99 is
// left out of registration so that producing it fails.
enum
{
    kPairClassID = 175,
    kScriptClassID = 114,
    kUnregisteredClassID = 99,
    kAbstractClassID = 9,
};

// Two ints: the smallest object with a fixed layout.
template<int kClassID>
class PairObject : public Object
{
public:
    PairObject(MemLabelId label, ObjectCreationMode mode)
        : Object(label, mode)
    {
    }
    // The class ID comes from the template argument, so one implementation serves both as an
    // ordinary class and as the script class, whose size mismatch is worded differently.
    int QueryClassID() const override { return kClassID; }
    // The order here is the layout in the file: a in bytes 0 to 3, b in bytes 4 to 7. PairData
    // must keep to the same order.
    template<class T>
    void Transfer(T& transfer)
    {
        TRANSFER(a);
        TRANSFER(b);
    }
    // Reading and writing go through the same Transfer, so the two cannot drift apart in field
    // order.
    void TransferRead(BinaryReadTransfer& transfer) override { Transfer(transfer); }
    void TransferWrite(BinaryWriteTransfer& transfer) override { Transfer(transfer); }
    int32_t a = 0;
    int32_t b = 0;
};
typedef PairObject<kPairClassID> Pair;
typedef PairObject<kScriptClassID> FakeScript;

// Copies in the host's byte order. Build does not swap object data either, so a layout marked
// big-endian has only its metadata swapped.
std::vector<uint8_t> PairData(int32_t a, int32_t b)
{
    std::vector<uint8_t> data(8);
    std::memcpy(data.data(), &a, 4);
    std::memcpy(data.data() + 4, &b, 4);
    return data;
}

// Leaves typeID, byteStart and byteSize at -1, so Build fills in matching values until a test
// overrides them.
sftest::Object PairEntry(int32_t pathID, int32_t a, int32_t b)
{
    sftest::Object object;
    object.pathID = pathID;
    object.classID = kPairClassID;
    object.data = PairData(a, b);
    return object;
}

// Shared tail of the corruption message, for checks that don't compare the file name.
const char* const kCorrupted = "because it is corrupted.";

// Gives each test its own scratch folder, opens built files from it and deletes the objects that
// were read. The classes are registered once for the whole suite.
class SerializedFileTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Object is registered before the three test classes, and the derivation matrix is built
        // last, when all of them are present.
        InitializeObjectSystem();
        RegisterClass_Object();
        // The null factory and the final true mark this class as abstract, which
        // GetAllLoadableObjectIDs has to leave out.
        RegisterClass(kAbstractClassID, 0, "GameManager", sizeof(Object), nullptr, true);
        RegisterClass(kPairClassID, 0, "Pair", sizeof(Pair), &NewObjectForFactory<Pair>, false);
        RegisterClass(kScriptClassID, 0, "MonoBehaviour", sizeof(FakeScript), &NewObjectForFactory<FakeScript>, false);
        BuildDerivationMatrix();
    }

    void SetUp() override { m_Folder = sftest::MakeScratchFolder(); }

    // Deletes only what came through the Read helper. A test that calls ReadObject directly has to
    // free the object itself.
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DeleteObjectUnderLock(object);
        sftest::RemoveScratchFolder(m_Folder);
    }

    // Returns the file object even when opening failed, because the expected messages contain its
    // source name. The success flag goes out through the optional pointer; a test that passes none
    // relies on its later checks.
    std::unique_ptr<SerializedFile> Open(const std::vector<uint8_t>& bytes, uint32_t options = 0, bool* opened = nullptr)
    {
        // The counter gives every call a new name, so one test can keep several files open without
        // overwriting an earlier one.
        const std::string path = m_Folder + "/file" + std::to_string(m_FileCount++);
        sftest::WriteBytes(path, bytes);
        std::unique_ptr<SerializedFile> file(new SerializedFile());
        bool ok = file->InitializeRead(path, ResourceImageSet(), kSerializedFileBlockSize, 2, options, 0);
        if (opened != nullptr)
            *opened = ok;
        return file;
    }

    // For tests that need only the verdict; the file object is destroyed as soon as the check is
    // made.
    bool Opens(const std::vector<uint8_t>& bytes, uint32_t options = 0)
    {
        bool opened = false;
        Open(bytes, options, &opened);
        return opened;
    }

    // Reads with the fourth argument true and remembers the result for TearDown. Null means the
    // read was refused, and then nothing is recorded.
    Object* Read(SerializedFile& file, int32_t pathID, InstanceID id, ObjectCreationMode mode = kCreateObjectDefault)
    {
        Object* object = nullptr;
        file.ReadObject(pathID, id, mode, true, object);
        if (object != nullptr)
            m_Objects.push_back(object);
        return object;
    }

    std::string m_Folder;
    int m_FileCount = 0;
    std::vector<Object*> m_Objects;
};

TEST_F(SerializedFileTest, FilesShorterThanTheHeaderFailWithoutMessage)
{
    LogCapture log;
    // 19 bytes is one short of the 20-byte header that Build writes. An empty file takes the same
    // silent path.
    EXPECT_FALSE(Opens(std::vector<uint8_t>(19, 0)));
    EXPECT_FALSE(Opens(std::vector<uint8_t>()));
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(SerializedFileTest, EveryAcceptedFormatVersionParsesAndReads)
{
    // Version 1 is absent on purpose: UnsupportedHeadersFailWithoutMessage expects it to be
    // refused.
    const uint32_t versions[] = {0, 2, 3, 4, 5, 6, 7, 8, 9};
    for (uint32_t version : versions)
    {
        SCOPED_TRACE(version);
        LogCapture log;
        sftest::FileLayout layout;
        layout.version = version;
        // The second int of object 3 holds the version, so each pass checks a different value. IDs
        // 3 and 8 leave a gap, in which 4 must be reported as absent.
        layout.objects = {PairEntry(3, 11, int32_t(version)), PairEntry(8, 12, 13)};
        layout.externals = {{"sharedassets0.assets", {1, 2, 3, 4}, 3}};
        // Formats before 7 carry no engine version: only builtin resource files may hold objects.
        const uint32_t options = version < 7 ? uint32_t(kBuiltinResourceFileFlag) : 0u;
        bool opened = false;
        std::unique_ptr<SerializedFile> file = Open(sftest::Build(layout), options, &opened);
        ASSERT_TRUE(opened);
        EXPECT_EQ(file->GetFormatVersion(), version);
        EXPECT_TRUE(file->IsAvailable(3));
        EXPECT_FALSE(file->IsAvailable(4));
        EXPECT_EQ(file->GetClassID(8), kPairClassID);
        EXPECT_EQ(file->GetHighestPathID(), 8);
        ASSERT_EQ(file->GetExternalCount(), 1u);
        EXPECT_EQ(file->GetExternal(0).pathName, "sharedassets0.assets");
        // The GUID and type are written from format 5 on; before that an external is only its
        // path.
        if (version >= 5)
        {
            EXPECT_EQ(file->GetExternal(0).guid[2], 3u);
            EXPECT_EQ(file->GetExternal(0).type, 3);
        }
        // The platform field exists from format 8 on. For older files the reader reports -2.
        EXPECT_EQ(file->GetTargetPlatform(), version >= 8 ? 9 : -2);
        // Objects from earlier passes stay alive until TearDown, so each version needs its own
        // instance ID: 20000 for version 0, 20018 for version 9.
        Pair* pair = static_cast<Pair*>(Read(*file, 3, 20000 + 2 * int(version)));
        ASSERT_NE(pair, nullptr);
        EXPECT_EQ(pair->a, 11);
        EXPECT_EQ(pair->b, int32_t(version));
        EXPECT_TRUE(pair->IsPersistent());
        EXPECT_TRUE(log.Entries().empty());
    }
}

// Path IDs with runs, gaps and negatives: each present ID finds its own
// entry, and an ID in a gap is absent even where an entry sits at its
// distance from the first one.
TEST_F(SerializedFileTest, PathIDsWithGapsFindTheirOwnEntries)
{
    LogCapture log;
    sftest::FileLayout layout;
    const int32_t present[] = {-5, -4, 1, 2, 3, 7, 8, 100};
    // Both ints are derived from the path ID, so an object read from the wrong entry shows itself:
    // ID -5 carries -50 and -4, ID 7 carries 70 and 8.
    for (int32_t pathID : present)
        layout.objects.push_back(PairEntry(pathID, pathID * 10, pathID + 1));
    bool opened = false;
    std::unique_ptr<SerializedFile> file = Open(sftest::Build(layout), 0, &opened);
    ASSERT_TRUE(opened);

    InstanceID nextID = 30000;
    for (int32_t pathID : present)
    {
        SCOPED_TRACE(pathID);
        EXPECT_TRUE(file->IsAvailable(pathID));
        EXPECT_EQ(file->GetClassID(pathID), kPairClassID);
        Pair* pair = static_cast<Pair*>(Read(*file, pathID, nextID += 2));
        ASSERT_NE(pair, nullptr);
        EXPECT_EQ(pair->a, pathID * 10);
        EXPECT_EQ(pair->b, pathID + 1);
    }
    // The list covers IDs before the first entry, inside each gap and after the last. ID 0 is 5
    // away from the first ID, -5, and index 5 holds ID 7, so a lookup by distance alone would
    // return the wrong entry. INT32_MAX is 2^31 + 4 away from -5, a distance that does not fit in
    // 32 signed bits.
    const int32_t absent[] = {-6, -3, 0, 4, 5, 6, 9, 99, 101, INT32_MIN, INT32_MAX};
    for (int32_t pathID : absent)
    {
        SCOPED_TRACE(pathID);
        EXPECT_FALSE(file->IsAvailable(pathID));
        // -1 is the class ID reported for an entry that is not there.
        EXPECT_EQ(file->GetClassID(pathID), -1);
        EXPECT_EQ(Read(*file, pathID, nextID += 2), nullptr);
    }
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(SerializedFileTest, OldFormatWithObjectsNeedsTheBuiltinFlag)
{
    LogCapture log;
    sftest::FileLayout layout;
    // Format 6 stores no engine version, so the message below ends with an empty actual version
    // even though the layout has one set.
    layout.version = 6;
    layout.objects = {PairEntry(1, 1, 2)};
    bool opened = true;
    std::unique_ptr<SerializedFile> file = Open(sftest::Build(layout), 0, &opened);
    EXPECT_FALSE(opened);
    EXPECT_TRUE(log.Contains("Invalid serialized file version. File: \"" + file->GetSourceName() +
                             "\". Expected version: 4.6.3f1. Actual version: ."));
}

TEST_F(SerializedFileTest, UnsupportedHeadersFailWithoutMessage)
{
    LogCapture log;
    sftest::FileLayout layout;
    layout.objects = {PairEntry(1, 1, 2)};
    // The file is built as a valid format 9 and only the version field is patched, so nothing else
    // can cause the refusal. 10 is one past the newest accepted format.
    for (uint32_t version : {1u, 10u, 0xFFFFFFFFu})
    {
        std::vector<uint8_t> bytes = sftest::Build(layout);
        sftest::PutBE32(bytes, 8, version);
        EXPECT_FALSE(Opens(bytes)) << version;
    }
    std::vector<uint8_t> bytes = sftest::Build(layout);
    // The largest possible metadata size: adding even the header to it overflows 32 bits.
    sftest::PutBE32(bytes, 0, 0xFFFFFFFFu);
    EXPECT_FALSE(Opens(bytes));
    bytes = sftest::Build(layout);
    // Only 0 and 1 are used as byte orders; 2 is the first value outside them.
    bytes[16] = 2; // endianness byte
    EXPECT_FALSE(Opens(bytes));
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(SerializedFileTest, TruncatedAndOversizedHeadersFailWithoutMessage)
{
    LogCapture log;
    // Both layouts are covered, since format 8 finds its metadata from the end of the file and
    // format 9 finds it right after the header.
    for (uint32_t version : {8u, 9u})
    {
        sftest::FileLayout layout;
        layout.version = version;
        layout.objects = {PairEntry(1, 1, 2)};
        std::vector<uint8_t> bytes = sftest::Build(layout);
        // The header still states the full size, so it now claims one byte more than the file has.
        std::vector<uint8_t> truncated(bytes.begin(), bytes.end() - 1);
        EXPECT_FALSE(Opens(truncated)) << version;

        // A file size near 4 GB must not wrap when the start offset is added.
        std::vector<uint8_t> huge = bytes;
        sftest::PutBE32(huge, 4, 0xFFFFFFF0u);
        EXPECT_FALSE(Opens(huge)) << version;
    }
    sftest::FileLayout layout9;
    layout9.objects = {PairEntry(1, 1, 2)};
    std::vector<uint8_t> bytes = sftest::Build(layout9);
    sftest::PutBE32(bytes, 12, uint32_t(bytes.size() + 1)); // data offset past the file
    EXPECT_FALSE(Opens(bytes));

    sftest::FileLayout layout8;
    // In format 8 the metadata position is the file size minus the metadata size, so a size one
    // larger than the file would start at -1.
    layout8.version = 8;
    bytes = sftest::Build(layout8);
    sftest::PutBE32(bytes, 0, uint32_t(bytes.size() + 1)); // metadata larger than the file
    EXPECT_FALSE(Opens(bytes));
    // The size includes the endianness byte, so zero leaves no room even for that.
    sftest::PutBE32(bytes, 0, 0);
    EXPECT_FALSE(Opens(bytes));
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(SerializedFileTest, Format8KeepsEndiannessByteAndMetadataAtTheEnd)
{
    sftest::FileLayout layout;
    layout.version = 8;
    layout.objects = {PairEntry(1, 5, 6)};
    std::vector<uint8_t> bytes = sftest::Build(layout);
    const uint32_t metadataSize = sftest::GetBE32(bytes, 0);
    // Counting the metadata size back from the end must land on the endianness byte, which is 0
    // for this little-endian layout.
    EXPECT_EQ(bytes[bytes.size() - metadataSize], 0);
    EXPECT_TRUE(Opens(bytes));

    // Object data may use everything before the metadata block, but not reach into it.
    const int64_t limit = int64_t(bytes.size()) - metadataSize;
    // The metadata here takes 50 bytes of an 82-byte file, so the limit is 32. An 8-byte object at
    // 24 ends exactly there and is accepted; at 25 it would cover the endianness byte at 32 and is
    // refused. Changing byteStart alone keeps the file size, so the limit stays valid for the
    // rebuilt files.
    layout.objects[0].byteStart = limit - 8;
    EXPECT_TRUE(Opens(sftest::Build(layout)));
    layout.objects[0].byteStart = limit - 7;
    LogCapture log;
    EXPECT_FALSE(Opens(sftest::Build(layout)));
    EXPECT_TRUE(log.Contains(kCorrupted));
}

TEST_F(SerializedFileTest, TargetPlatformMustBeNine)
{
    sftest::FileLayout layout;
    layout.objects = {PairEntry(1, 5, 6)};
    // The default layout has platform 9, so this shows that the platform alone causes the refusal
    // below.
    EXPECT_TRUE(Opens(sftest::Build(layout)));

    layout.platform = 5;
    LogCapture log;
    bool opened = true;
    std::unique_ptr<SerializedFile> file = Open(sftest::Build(layout), 0, &opened);
    EXPECT_FALSE(opened);
    // Two messages in a fixed order: first the specific reason, then the general corruption
    // message with the file name.
    ASSERT_EQ(log.Entries().size(), 2u);
    EXPECT_EQ(
        log.Entries()[0].message,
        "The file can not be loaded because it was created for another build target that is not compatible with this platform.\n"
        "Please make sure to build asset bundles using the build target platform that it is used by.\n"
        "File's Build target is: 5\n");
    EXPECT_EQ(log.Entries()[1].message, "Failed to read file '" + file->GetSourceName() + "' because it is corrupted.");
}

// The cases show two ways to be accepted. Without a line break the whole string must be 4.6.3f1.
// With one, the text before it does not matter and the text after it must be exactly 1, so
// "anything\n1" passes while "4.6.3f1\n2" and "x\n11" fail.
TEST_F(SerializedFileTest, EngineVersionRules)
{
    struct Case
    {
        const char* version;
        bool accepted;
    };
    const Case cases[] = {
        {"4.6.3f1", true},     {"4.6.3f2", false}, {"4.6.3f", false}, {"anything\n1", true},
        {"4.6.3f1\n2", false}, {"x\n11", false},   {"", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        sftest::FileLayout layout;
        layout.engineVersion = c.version;
        layout.objects = {PairEntry(1, 5, 6)};
        LogCapture log;
        bool opened = false;
        std::unique_ptr<SerializedFile> file = Open(sftest::Build(layout), 0, &opened);
        EXPECT_EQ(opened, c.accepted);
        if (!c.accepted)
        {
            // The version message comes first and quotes the string as stored, line break
            // included. Only that one is compared here.
            ASSERT_EQ(log.Entries().size(), 2u);
            EXPECT_EQ(log.Entries()[0].message, "Invalid serialized file version. File: \"" + file->GetSourceName() +
                                                    "\". Expected version: 4.6.3f1. Actual version: " + c.version + ".");
        }
    }

    // Without objects, and for builtin resource files, the version is not checked.
    sftest::FileLayout empty;
    empty.engineVersion = "4.6.3f2";
    EXPECT_TRUE(Opens(sftest::Build(empty)));
    // The same wrong version, now with an object: without the builtin flag this would be refused
    // like the "4.6.3f2" case above.
    empty.objects = {PairEntry(1, 5, 6)};
    EXPECT_TRUE(Opens(sftest::Build(empty), kBuiltinResourceFileFlag));
}

TEST_F(SerializedFileTest, TypeTreesAreReportedAndSkipTheVersionCheck)
{
    sftest::FileLayout layout;
    layout.typeTrees = 1;
    // This version would be refused in a file without type trees, so opening successfully proves
    // the check was skipped. Build writes only the flag, with no tree data after it.
    layout.engineVersion = "not a version";
    layout.objects = {PairEntry(1, 5, 6)};
    LogCapture log;
    EXPECT_TRUE(Opens(sftest::Build(layout)));
    // Exactly one entry: ignoring the type trees is reported, but the version is not complained
    // about.
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].message,
              "Serialized file contains typetrees but the target can't use them. Will ignore typetrees.");
}

TEST_F(SerializedFileTest, LongPathIDsKeepTheLowWordInBothByteOrders)
{
    for (uint8_t endianess : {uint8_t(0), uint8_t(1)})
    {
        SCOPED_TRACE(int(endianess));
        sftest::FileLayout layout;
        layout.endianess = endianess;
        layout.longIDs = true;
        // The ID is stored as two words, 7 then 0 in little-endian and 0 then 7 in big-endian.
        // Taking the wrong word would give ID 0.
        layout.objects = {PairEntry(7, 1, 2)};
        layout.externals = {{"level0", {0x01020304u, 0, 0, 0}, 2}};
        bool opened = false;
        std::unique_ptr<SerializedFile> file = Open(sftest::Build(layout), 0, &opened);
        ASSERT_TRUE(opened);
        EXPECT_EQ(file->GetEndianess(), endianess);
        ASSERT_EQ(file->GetObjectTable().size(), 1u);
        EXPECT_EQ(file->GetObjectTable()[0].localIdentifierInFile, 7);
        EXPECT_EQ(file->GetClassID(7), kPairClassID);
        // The size sits after the wider ID, so a correct 8 shows that the reader consumed all
        // eight ID bytes and not four.
        EXPECT_EQ(file->GetObjectTable()[0].byteSize, 8u);
        // All four bytes of this word differ, so a wrong byte order cannot go unnoticed.
        EXPECT_EQ(file->GetExternal(0).guid[0], 0x01020304u);
        EXPECT_EQ(file->GetExternal(0).type, 2);
    }
}

TEST_F(SerializedFileTest, ClassAndTypeID1012ReadAs1011)
{
    sftest::FileLayout layout;
    layout.objects = {PairEntry(1, 5, 6)};
    // typeID stays at -1, so Build writes 1012 into both fields, and both must come back as 1011.
    layout.objects[0].classID = 1012;
    bool opened = false;
    std::unique_ptr<SerializedFile> file = Open(sftest::Build(layout), 0, &opened);
    ASSERT_TRUE(opened);
    EXPECT_EQ(file->GetClassID(1), 1011);
    EXPECT_EQ(file->GetObjectTable()[0].typeID, 1011);
}

TEST_F(SerializedFileTest, ScriptLayoutMismatchIsReportedWithBothSizes)
{
    sftest::FileLayout layout;
    sftest::Object script = PairEntry(1, 5, 6);
    script.classID = kScriptClassID;
    // The entry holds 12 bytes, the two ints followed by four zeros, while the class reads only 8.
    // Build takes the stored size from the data, so the message must name 8 and 12.
    script.data.resize(12, 0);
    layout.objects = {script};
    bool opened = false;
    std::unique_ptr<SerializedFile> file = Open(sftest::Build(layout), 0, &opened);
    ASSERT_TRUE(opened);
    LogCapture log;
    FakeScript* object = static_cast<FakeScript*>(Read(*file, 1, 30002));
    // Surplus data is reported but not fatal: the object is still handed out with its fields read.
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->b, 6);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].message,
              "A script behaviour has a different serialization layout when loading. (Read 8 bytes but expected 12 bytes)\n"
              "Did you #ifdef NORVA_EDITOR a section of your serialized properties in any of your scripts?");
}

TEST_F(SerializedFileTest, BuiltinClassMismatchNamesTheClass)
{
    sftest::FileLayout layout;
    layout.objects = {PairEntry(1, 5, 6)};
    // Eight surplus bytes, as in the script test, but for an ordinary class the message names the
    // class as it was registered, "Pair".
    layout.objects[0].data.resize(16, 0);
    std::unique_ptr<SerializedFile> file = Open(sftest::Build(layout));
    LogCapture log;
    ASSERT_NE(Read(*file, 1, 30004), nullptr);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].message,
              "Mismatched serialization in the builtin class 'Pair'. (Read 8 bytes but expected 16 bytes)");
}

TEST_F(SerializedFileTest, DataShorterThanTheClassReadsIsNotHandedOut)
{
    sftest::FileLayout layout;
    layout.objects = {PairEntry(1, 5, 6)};
    // Only the first int is left, so reading the second would run past the object's data.
    layout.objects[0].data.resize(4);
    std::unique_ptr<SerializedFile> file = Open(sftest::Build(layout));
    // The count is taken before the read. Together with the lookup by instance ID, it shows that
    // the half-read object is neither left in the map nor still counted as loaded.
    const size_t before = GetLoadedObjectCount();
    LogCapture log;
    EXPECT_EQ(Read(*file, 1, 30006), nullptr);
    EXPECT_EQ(FindObjectByInstanceID(30006), nullptr);
    EXPECT_EQ(GetLoadedObjectCount(), before);
    EXPECT_TRUE(log.Contains("is corrupted! Remove it and launch norva again!"));
}

TEST_F(SerializedFileTest, BigEndianDataIsRefusedWithoutMakingAnObject)
{
    sftest::FileLayout layout;
    // The metadata is written in big-endian order, so the file opens and its table is usable. The
    // refusal comes only when an object's data is to be read.
    layout.endianess = 1;
    layout.objects = {PairEntry(1, 5, 6)};
    bool opened = false;
    std::unique_ptr<SerializedFile> file = Open(sftest::Build(layout), 0, &opened);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(file->IsAvailable(1));
    const size_t before = GetLoadedObjectCount();
    LogCapture log;
    EXPECT_EQ(Read(*file, 1, 30008), nullptr);
    EXPECT_EQ(GetLoadedObjectCount(), before);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_NE(log.Entries()[0].message.find("big-endian"), std::string::npos);
}

TEST_F(SerializedFileTest, UnknownClassCannotBeProduced)
{
    sftest::FileLayout layout;
    layout.objects = {PairEntry(1, 5, 6)};
    // An unregistered class does not stop the file from opening; only producing the object fails.
    layout.objects[0].classID = kUnregisteredClassID;
    std::unique_ptr<SerializedFile> file = Open(sftest::Build(layout));
    LogCapture log;
    EXPECT_EQ(Read(*file, 1, 30010), nullptr);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "Could not produce class with ID 99");
}

TEST_F(SerializedFileTest, BuiltinResourceObjectsCarryAllHideFlags)
{
    sftest::FileLayout layout;
    layout.objects = {PairEntry(1, 5, 6)};
    std::unique_ptr<SerializedFile> file = Open(sftest::Build(layout), kBuiltinResourceFileFlag);
    Object* object = Read(*file, 1, 30012);
    ASSERT_NE(object, nullptr);
    // 0x78000 is bits 15 to 18. Masking and comparing with the same value requires all four to be
    // set, not just one of them.
    EXPECT_EQ(object->GetFlags() & 0x78000u, 0x78000u);
    // The test passes only the builtin flag; opening for reading adds the second one.
    EXPECT_EQ(file->GetOptions(), uint32_t(kBuiltinResourceFileFlag | kReadFromSerializedFile));

    // The same bytes opened without the flag: the hide flags come from the options, not from the
    // file.
    std::unique_ptr<SerializedFile> plain = Open(sftest::Build(layout));
    Object* other = Read(*plain, 1, 30014);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->GetFlags() & 0x78000u, 0u);
}

TEST_F(SerializedFileTest, LoadableIDsSkipDestroyedUnregisteredAndAbstract)
{
    sftest::FileLayout layout;
    layout.objects = {PairEntry(1, 5, 6), PairEntry(2, 5, 6), PairEntry(3, 5, 6), PairEntry(4, 5, 6), PairEntry(5, 5, 6)};
    // Of IDs 1 to 5, ID 2 is marked destroyed, ID 3 has an unregistered class and ID 4 an abstract
    // one, which leaves 1 and 5.
    layout.objects[1].destroyed = 1;
    layout.objects[2].classID = kUnregisteredClassID;
    layout.objects[3].classID = kAbstractClassID;
    std::unique_ptr<SerializedFile> file = Open(sftest::Build(layout));
    std::vector<int32_t> ids;
    file->GetAllLoadableObjectIDs(ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 5}));
    // A destroyed entry keeps its row in the table but behaves as absent, both for the query and
    // for a read.
    EXPECT_FALSE(file->IsAvailable(2));
    EXPECT_EQ(Read(*file, 2, 30016), nullptr);
}

TEST_F(SerializedFileTest, MarkObjectDestroyedInsertsMissingEntriesInOrder)
{
    sftest::FileLayout layout;
    layout.objects = {PairEntry(2, 5, 6), PairEntry(9, 5, 6)};
    std::unique_ptr<SerializedFile> file = Open(sftest::Build(layout));
    EXPECT_FALSE(file->HasDestroyedObjects());
    // The return value tells whether the ID was in the table. Marking 2 finds its entry and gives
    // true; marking 5 gives false, yet still adds an entry that is already destroyed.
    EXPECT_TRUE(file->MarkObjectDestroyed(2));
    EXPECT_FALSE(file->IsAvailable(2));
    EXPECT_FALSE(file->MarkObjectDestroyed(5));
    EXPECT_FALSE(file->IsAvailable(5));
    EXPECT_TRUE(file->HasDestroyedObjects());
    ASSERT_EQ(file->GetObjectTable().size(), 3u);
    // The new entry must land between 2 and 9: the table is kept sorted by path ID, and opening a
    // file whose IDs are out of order is refused.
    EXPECT_EQ(file->GetObjectTable()[1].localIdentifierInFile, 5);
    EXPECT_EQ(file->GetHighestPathID(), 9);
    EXPECT_TRUE(file->IsAvailable(9));
}

TEST_F(SerializedFileTest, EmptyTableHasHighestPathIDZero)
{
    std::unique_ptr<SerializedFile> file = Open(sftest::Build(sftest::FileLayout()));
    // There is no last entry to take the ID from, so zero is the answer for an empty table.
    EXPECT_EQ(file->GetHighestPathID(), 0);
}

// Metadata that lies about its own contents: every case is refused as corrupted
// before anything is allocated from the bad value and leaves an empty table.
TEST_F(SerializedFileTest, GarbledMetadataIsRefusedAsCorrupted)
{
    // Each garble function must fill bytes. It either changes the layout before Build, for values
    // that Build can be told to write, or patches the finished file.
    struct Case
    {
        const char* name;
        void (*garble)(sftest::FileLayout& layout, std::vector<uint8_t>& bytes);
    };
    const Case cases[] = {
        {"object count beyond the block",
         [](sftest::FileLayout& s, std::vector<uint8_t>& b) {
             // Only two entries are written, so the block cannot hold the stated number.
             s.objectCount = 0x10000000;
             b = sftest::Build(s);
         }},
        {"negative object count",
         [](sftest::FileLayout& s, std::vector<uint8_t>& b) {
             // Stored as 0xFFFFFFFF, which is -1 when read as signed and a huge count when read as
             // unsigned.
             s.objectCount = -1;
             b = sftest::Build(s);
         }},
        {"external count beyond the block",
         [](sftest::FileLayout& s, std::vector<uint8_t>& b) {
             s.externalCount = 0x7FFFFFFF;
             b = sftest::Build(s);
         }},
        {"negative external count",
         [](sftest::FileLayout& s, std::vector<uint8_t>& b) {
             s.externalCount = -5;
             b = sftest::Build(s);
         }},
        {"metadata ends inside an entry",
         [](sftest::FileLayout& s, std::vector<uint8_t>& b) {
             // The version string takes 8 bytes with its closing zero, and the platform, type tree
             // flag, long ID flag and object count take 16. Six more bytes reach through the first
             // path ID and halfway into its byte start, so the block ends at 30.
             b = sftest::Build(s);
             // Cut the block inside the first entry's fields.
             sftest::PutBE32(b, 0, uint32_t(s.engineVersion.size() + 1 + 16 + 6));
         }},
        {"metadata larger than the file",
         [](sftest::FileLayout& s, std::vector<uint8_t>& b) {
             b = sftest::Build(s);
             // The metadata starts after the 20-byte header, so a size equal to the whole file
             // overruns the end by 20 bytes.
             sftest::PutBE32(b, 0, uint32_t(b.size()));
         }},
        {"path IDs out of order",
         [](sftest::FileLayout& s, std::vector<uint8_t>& b) {
             // The IDs are now stored as 2, 1. Each entry is valid by itself; only the order is
             // wrong.
             std::swap(s.objects[0], s.objects[1]);
             b = sftest::Build(s);
         }},
        {"negative byte start",
         [](sftest::FileLayout& s, std::vector<uint8_t>& b) {
             // Positive as a 64-bit value, so Build writes it instead of deriving the start. In 32
             // signed bits it is the lowest negative number.
             s.objects[0].byteStart = 0x80000000u;
             b = sftest::Build(s);
         }},
        {"negative byte size",
         [](sftest::FileLayout& s, std::vector<uint8_t>& b) {
             // Reads as -8 in 32 signed bits.
             s.objects[0].byteSize = 0xFFFFFFF8u;
             b = sftest::Build(s);
         }},
        {"object past the file",
         [](sftest::FileLayout& s, std::vector<uint8_t>& b) {
             // The second object starts 8 bytes into the data, and the data starts at 128.
             // 0x7FFFFFF0 + 8 + 128 is 0x80000078, past the 32-bit signed range, so a sum kept in
             // an int would turn negative and look small enough.
             s.objects[1].byteSize = 0x7FFFFFF0;
             b = sftest::Build(s);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        sftest::FileLayout layout;
        layout.objects = {PairEntry(1, 5, 6), PairEntry(2, 7, 8)};
        layout.externals = {{"level0", {0, 0, 0, 0}, 0}};
        std::vector<uint8_t> bytes;
        c.garble(layout, bytes);
        LogCapture log;
        // Starts as true, so the check below passes only if Open stored a refusal.
        bool opened = true;
        std::unique_ptr<SerializedFile> file = Open(bytes, 0, &opened);
        EXPECT_FALSE(opened);
        EXPECT_TRUE(log.Contains("Failed to read file '" + file->GetSourceName() + "' because it is corrupted."));
        EXPECT_TRUE(file->GetObjectTable().empty());
    }
}

TEST_F(SerializedFileTest, ReadsFromMemoryBlocksAtAStartOffset)
{
    sftest::FileLayout layout;
    layout.objects = {PairEntry(4, 21, 22)};
    std::vector<uint8_t> file = sftest::Build(layout);
    // Two 102400-byte blocks with the file 8 bytes into the first.
    std::vector<uint8_t> image(2 * kSerializedFileMemoryBlockSize, 0xCD);
    // The bytes around the file keep the 0xCD filler, so a read that forgets the start offset
    // meets garbage instead of zeros.
    std::memcpy(image.data() + 8, file.data(), file.size());
    uint8_t* blocks[2] = {image.data(), image.data() + kSerializedFileMemoryBlockSize};
    SerializedFile memory;
    // The end position counts from the start of the first block, so it includes the 8 bytes before
    // the file.
    ASSERT_TRUE(memory.InitializeReadFromMemory(blocks, 8 + file.size(), 8, 0));
    EXPECT_TRUE(memory.IsMemoryBacked());
    Pair* pair = static_cast<Pair*>(Read(memory, 4, 30018));
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->a, 21);
    EXPECT_EQ(pair->b, 22);
}

TEST_F(SerializedFileTest, ThreadedReadsStayOutOfTheMap)
{
    sftest::FileLayout layout;
    layout.objects = {PairEntry(1, 5, 6)};
    std::unique_ptr<SerializedFile> file = Open(sftest::Build(layout));
    Object* object = nullptr;
    // Calls ReadObject directly because the fixture's helper passes true for the fourth argument.
    // With false the object is created but not entered in the map, and it is not marked
    // persistent.
    file->ReadObject(1, 30020, kCreateObjectFromNonMainThread, false, object);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(FindObjectByInstanceID(30020), nullptr);
    EXPECT_FALSE(object->IsPersistent());
    // TearDown does not know about this object, and it was never in the map, so its storage is
    // released here.
    DeleteObjectStorage(object);
}
}
