// Script fields through the engine's transfers: bytes of every kind, reading
// back, type trees, the selection rules, bad data and cloning.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache/MonoScriptCache.h"
#include "Runtime/Mono/ScriptFieldSerialization.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/NativeWrapper.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/Instantiate.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Serialization/RemapPPtrTransfer.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "tests/NorvaEngine/ScriptFields/ScriptFieldFuzz.h"
#include "tests/NorvaEngine/ScriptFields/ScriptFieldWorld.h"
#include "tests/Support/SeededMutations.h"
#include "tools/DataWriter/DataWriter.h"

namespace
{
// Starts the managed fixture world once for the run, then pushes script components through the
// engine's serializer and judges the outcome by raw bytes, type tree text, log messages or text
// returned by the fixture scripts. A component's serialized form is its own fields,
// OwnFieldsSize() bytes long, followed by the script's field block. WithFields joins hand-made
// blocks to a component's own bytes for reading back. Objects passed to Keep are destroyed after
// the test, and the shared log is emptied before it, so message counts belong to one test.
class ScriptFieldEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        std::string error;
        // A fatal failure in a global environment's set-up makes googletest skip the tests, so
        // none of them runs without the managed world.
        ASSERT_TRUE(StartScriptFieldWorld(NORVA_SCRIPT_FIELDS_MANAGED_DIR, error)) << error;
    }
    void TearDown() override { StopScriptFieldWorld(); }
};

// The variable exists so that the registration runs during static initialization, before the tests
// start. Googletest takes ownership of the environment, so nothing here deletes it.
const ::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new ScriptFieldEnvironment);

class ScriptFieldTest : public ::testing::Test
{
protected:
    void SetUp() override { FieldLog().Clear(); }
    void TearDown() override
    {
        // Objects go in the order they were kept. Keep what the test itself must destroy: the
        // cloning test keeps its root but not the child or the script that hang on it.
        for (void* object : m_Made)
            DestroyNow(object);
    }
    template<class T>
    T* Keep(T* object)
    {
        m_Made.push_back(object);
        return object;
    }
    std::vector<void*> m_Made;
};

// The bytes of a script component's whole form with the field block replaced.
std::vector<uint8_t> WithFields(MonoBehaviour& behaviour, const std::vector<uint8_t>& fields)
{
    std::vector<uint8_t> bytes;
    SerializeObjectToBytes(behaviour, bytes, 0);
    // Cuts off the current field block. The length does not depend on the component, so a
    // behaviour passed here must have own fields of that same size.
    bytes.resize(OwnFieldsSize());
    bytes.insert(bytes.end(), fields.begin(), fields.end());
    return bytes;
}

// Lays out each word low byte first, so text can be written as numbers: 0x00636261 becomes 61 62
// 63 00, which is "abc" and one padding byte.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> bytes;
    for (uint32_t word : words)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
    return bytes;
}

uint32_t FloatBits(float value)
{
    uint32_t bits;
    // Copying the bytes gives the bit pattern without converting the value: 1.0f becomes
    // 0x3F800000, not 1.
    std::memcpy(&bits, &value, 4);
    return bits;
}

// Counts log entries, not occurrences: an entry that contains the text twice still adds one.
size_t CountMessages(const char* text)
{
    size_t count = 0;
    for (const CapturedLogEntry& entry : FieldLog().Entries())
        if (entry.message.find(text) != std::string::npos)
            ++count;
    return count;
}

// Prints one line per node, parents before children, indented one space per level: type, name,
// byte size, flags. Bit 0x4000 is taken out of the hex number and shown as " A", and bit 0x8000 is
// dropped, so flags of 0x4800 print as "0x800 A". A version is printed only when it is not 1.
void DumpTree(const TypeTree& node, int depth, std::string& out)
{
    char line[256];
    std::snprintf(line, sizeof(line), "%*s%s %s %d 0x%x%s", depth, "", node.m_Type.c_str(), node.m_Name.c_str(), node.m_ByteSize,
                  node.m_MetaFlag & ~0xC000u, (node.m_MetaFlag & 0x4000u) != 0 ? " A" : "");
    out += line;
    if (node.m_Version != 1)
        out += " v" + std::to_string(node.m_Version);
    out += "\n";
    for (const TypeTree& child : node.m_Children)
        DumpTree(child, depth + 1, out);
}

// The nodes after the component's own "m_Name".
std::string ScriptNodes(MonoBehaviour& behaviour)
{
    TypeTree tree;
    BuildTypeTreeForObject(behaviour, tree, 0);
    std::string out;
    bool after = false;
    for (const TypeTree& child : tree.m_Children)
    {
        if (after)
            DumpTree(child, 0, out);
        // Set after the check above, so "m_Name" itself is not printed. A tree without such a node
        // would give an empty result.
        after = after || child.m_Name == "m_Name";
    }
    return out;
}

std::string Ids(GameObject* a, GameObject* b)
{
    // The order is a, b, then b's transform. These IDs are what the serialized references contain,
    // so the dumped bytes can be matched to objects.
    return std::to_string(a->GetInstanceID()) + " " + std::to_string(b->GetInstanceID()) + " " +
           std::to_string(b->QueryTransform()->GetInstanceID());
}
}

TEST_F(ScriptFieldTest, AllKindsReadBackEqualAndKeepUnsavedFieldsOut)
{
    GameObject* a = Keep(NewGameObject("a"));
    GameObject* b = Keep(NewGameObject("b"));
    MonoBehaviour* source = Keep(NewLooseScript("AllKinds"));
    // Fill gives the source values that a new instance does not have, so the copy can match it
    // later only by reading the bytes.
    ASSERT_EQ(CallText(source->GetInstance(), "Fill", WrapperOf(a), WrapperOf(b)), "");
    std::vector<uint8_t> bytes;
    SerializeObjectToBytes(*source, bytes, 0);

    // The independent reader checks these bytes (see check_field_bytes.py).
    if (const char* dump = std::getenv("NORVA_SCRIPT_FIELD_DUMP"))
    {
        // Skips the component's own fields, so the dump starts at the first script field.
        std::ofstream(std::string(dump) + ".bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()) + OwnFieldsSize(), (long)(bytes.size() - OwnFieldsSize()));
        std::ofstream(std::string(dump) + ".ids") << Ids(a, b) << "\n";
    }

    MonoBehaviour* copy = Keep(NewLooseScript("AllKinds"));
    DeserializeObjectFromBytes(*copy, bytes, 0);
    const std::string described = CallText(source->GetInstance(), "Describe");
    // A null string element is saved as the empty string.
    std::string expected = described;
    const size_t words = expected.find("[ab;null;;]");
    // Must be fatal: replace throws when given npos as the position.
    ASSERT_NE(words, std::string::npos);
    // The eleven characters of "[ab;null;;]" stand for three elements: "ab", null and an empty
    // string. After the round trip the second looks like the third.
    expected.replace(words, 11, "[ab;;;]");
    EXPECT_EQ(CallText(copy->GetInstance(), "Describe"), expected);
    // The two bytes C3 A9 are one character in UTF-8. The comparison above would also hold if both
    // sides had lost it in the same way.
    EXPECT_NE(described.find("h\xc3\xa9llo"), std::string::npos);
    // The source was filled too, so a value here other than a default would mean that an unsaved
    // field had travelled in the bytes.
    EXPECT_EQ(CallText(copy->GetInstance(), "Unsaved"), "0,0,0,0,0,0,null");
    EXPECT_EQ(FieldLog().Count(), 0u);
}

TEST_F(ScriptFieldTest, AllKindsTypeTree)
{
    MonoBehaviour* behaviour = Keep(NewLooseScript("AllKinds"));
    // The two children of a reference node, four bytes each, which gives the 8 in the PPtr lines.
    // They are already indented by one, ready to follow a reference at the top level.
    const std::string pptr = " int m_FileID 4 0x801\n int m_PathID 4 0x801\n";
    // Moves a block of lines to the right. The block must end in a newline: otherwise find returns
    // npos, end + 1 wraps to 0 and the loop starts over.
    auto indent = [](const std::string& lines, int by) {
        std::string out;
        size_t start = 0;
        while (start < lines.size())
        {
            size_t end = lines.find('\n', start);
            out += std::string(by, ' ') + lines.substr(start, end - start + 1);
            start = end + 1;
        }
        return out;
    };
    const std::string string801 = "Array Array -1 0x801 A\n int size 4 0x801\n char data 1 0x801\n";
    const std::string xyz = "float x 4 0x200800\nfloat y 4 0x200800\nfloat z 4 0x200800\n";
    // Sixteen floats named row first, e00, e01 up to e33, which add up to the 64 bytes of the
    // matrix node.
    std::string matrixChildren;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            matrixChildren += "float e" + std::to_string(r) + std::to_string(c) + " 4 0x800\n";
    const std::string innerChildren =
        "float weight 4 0x800\nstring label -1 0x800\n" + indent(string801, 1) + "PPtr<$GameObject> link 8 0x800\n" + pptr;
    // An int and two floats make 12 bytes, so Pair has a fixed size in its node. Inner contains a
    // string, so its size is -1.
    const std::string pairChildren = "int a 4 0x800\nVector2f b 8 0x200800\n float x 4 0x200800\n float y 4 0x200800\n";
    // Builds the nodes of an array or list. The flags repeat on the vector, its Array and its
    // size, while the align mark goes on the vector line alone. The element's lines end up two
    // levels down.
    auto vectorOf = [&](const char* name, const std::string& data, const char* flags = "0x800", bool align = false) {
        return std::string("vector ") + name + " -1 " + flags + (align ? " A" : "") + "\n Array Array -1 " + flags +
               "\n  int size 4 " + flags + "\n" + indent(data, 2);
    };
    std::string expected;
    // One-byte fields carry the align mark, so the int after them starts on a four-byte boundary.
    expected +=
        "UInt8 flag 1 0x900 A\nUInt8 small 1 0x800 A\nSInt8 signedSmall 1 0x800 A\nint count 4 0x800\nfloat ratio 4 0x800\n";
    expected += "double precise 8 0x800\nstring text -1 0x800\n" + indent(string801, 1);
    expected += "Vector2f v2 8 0x200800\n float x 4 0x200800\n float y 4 0x200800\n";
    expected += "Vector3f v3 12 0x200800\n" + indent(xyz, 1);
    expected += "Vector4f v4 16 0x200800\n" + indent(xyz + "float w 4 0x200800\n", 1);
    expected += "Rectf rect 16 0x800 v2\n float x 4 0x800\n float y 4 0x800\n float width 4 0x800\n float height 4 0x800\n";
    expected += "Quaternionf rotation 16 0x200800\n" + indent(xyz + "float w 4 0x200800\n", 1);
    expected += "Matrix4x4f matrix 64 0x800\n" + indent(matrixChildren, 1);
    // Bounds are stored as centre and extent, two vectors of 12 bytes.
    expected += "AABB bounds 24 0x800\n Vector3f m_Center 12 0x200800\n" + indent(xyz, 2) + " Vector3f m_Extent 12 0x200800\n" +
                indent(xyz, 2);
    expected +=
        "ColorRGBA color 16 0x200800\n float r 4 0x200801\n float g 4 0x200801\n float b 4 0x200801\n float a 4 0x200801\n";
    // Both colour kinds use the type name ColorRGBA. The version and the size tell them apart:
    // four floats in 16 bytes, or version 2 with one packed 4-byte integer.
    expected += "ColorRGBA color32 4 0x800 v2\n unsigned int rgba 4 0x801\n";
    expected += "UInt8 smallEnum 1 0x800 A\nint plainEnum 4 0x800\n";
    expected += "Inner inner -1 0x800\n" + indent(innerChildren, 1);
    expected += "Pair pair 12 0x800\n" + indent(pairChildren, 1);
    expected += "PPtr<$GameObject> target 8 0x800\n" + pptr + "PPtr<$Transform> place 8 0x800\n" + pptr;
    // Elements smaller than four bytes need the align mark on the vector: three bools take three
    // bytes and would leave the next field off its boundary. The lists of ints and floats below go
    // without it.
    expected += vectorOf("flags", "UInt8 data 1 0x900\n", "0x900", true);
    expected += vectorOf("numbers", "int data 4 0x800\n");
    expected += vectorOf("words", "string data -1 0x800\n" + indent(string801, 1));
    expected += vectorOf("points", "Vector3f data 12 0x200800\n" + indent(xyz, 1));
    expected += vectorOf("matrices", "Matrix4x4f data 64 0x800\n" + indent(matrixChildren, 1));
    expected += vectorOf("longs", "SInt64 data 8 0x800\n");
    expected += vectorOf("shorts", "SInt16 data 2 0x800\n", "0x800", true);
    expected += vectorOf("floats", "float data 4 0x800\n");
    expected += vectorOf("names", "string data -1 0x800\n" + indent(string801, 1));
    expected += vectorOf("targets", "PPtr<$GameObject> data 8 0x800\n" + pptr);
    // Arrays of script classes do not use the "vector" type. The outer node has the class name,
    // and the element is called "Generic Mono", with size -1 or 12 depending on the class.
    expected += "Inner inners -1 0x800\n Array Array -1 0x800\n  int size 4 0x800\n  Generic Mono data -1 0x800\n" +
                indent(innerChildren, 3);
    expected += "Pair pairs -1 0x800\n Array Array -1 0x800\n  int size 4 0x800\n  Generic Mono data 12 0x800\n" +
                indent(pairChildren, 3);
    expected += "int kept 4 0x800\n";
    EXPECT_EQ(ScriptNodes(*behaviour), expected);
    EXPECT_EQ(ScriptNodes(*Keep(NewLooseScript("NoFields"))), "");
}

// Layouts of single kinds: (class, the field block).
TEST_F(ScriptFieldTest, FieldBlocksOfSingleKinds)
{
    struct Case
    {
        const char* className;
        std::vector<uint8_t> expected;
    };
    const uint32_t f1 = FloatBits(1), f2 = FloatBits(2), f3 = FloatBits(3), f4 = FloatBits(4);
    std::vector<uint32_t> matrixWords;
    // Gives 0, 4, 8, 12, 1, 5 and so on: a matrix numbered row by row but stored column by column.
    // Word 1 is 4, the first element of the second row.
    for (int k = 0; k < 16; ++k)
        matrixWords.push_back(FloatBits(static_cast<float>((k % 4) * 4 + k / 4)));
    std::vector<uint8_t> matrix;
    for (uint32_t word : matrixWords)
    {
        std::vector<uint8_t> w = Words({word});
        matrix.insert(matrix.end(), w.begin(), w.end());
    }
    // Counts and lengths come first and short data is padded to four bytes. BoolArray is the count
    // 3, then the bytes 01 00 01 and one of padding. ShortList packs 1 and 2 into one word and
    // pads after the 3. A null string or array looks like an empty one, a single zero.
    const Case cases[] = {
        {"BoolIntBool", Words({1, 0x01020304, 1})},
        {"FloatVector", Words({f1, f2, f3, f4})},
        {"ByteVector", Words({7, f2, f3, f4})},
        {"OneString", Words({3, 0x00636261})},
        {"NullString", Words({0})},
        {"NullIntArray", Words({0})},
        {"IntListCapacity", Words({3, 5, 6, 7})},
        {"BoolArray", Words({3, 0x00010001})},
        {"ShortList", Words({3, 0x00020001, 0x00000003})},
        {"StringArray", Words({3, 2, 0x00006261, 0, 0})},
        {"MatrixField", matrix},
    };
    for (const Case& c : cases)
    {
        MonoBehaviour* behaviour = Keep(NewLooseScript(c.className));
        EXPECT_EQ(FieldBytes(*behaviour), c.expected) << c.className;
        // And back into a second instance: the same block again.
        MonoBehaviour* copy = Keep(NewLooseScript(c.className));
        DeserializeObjectFromBytes(*copy, WithFields(*copy, c.expected), 0);
        EXPECT_EQ(FieldBytes(*copy), c.expected) << c.className;
    }
}

TEST_F(ScriptFieldTest, PrivateFieldsOfAMarkedClassAreSaved)
{
    MonoBehaviour* behaviour = Keep(NewLooseScript("PrivateSaved"));
    // A single word shows that one field was saved, with the value 1.
    EXPECT_EQ(FieldBytes(*behaviour), Words({1}));
}

TEST_F(ScriptFieldTest, ArraysAndListsAreReadInPlaceWhenTheLengthMatches)
{
    MonoBehaviour* behaviour = Keep(NewLooseScript("InPlace"));
    ScriptingObjectPtr instance = behaviour->GetInstance();
    // Has the script note its current array, so that SameArray can later compare object identity
    // and not just contents.
    CallText(instance, "Remember");
    std::vector<uint8_t> fields = Words({3, 7, 8, 9});               // numbers
    // Each long takes two words, low half first, so the pair 1, 0 is the value 1.
    std::vector<uint8_t> longs = Words({4, 1, 0, 2, 0, 3, 0, 4, 0}); // four longs
    std::vector<uint8_t> floats = Words({1, FloatBits(0.5f)});
    // Per element: the weight, the label's length and its padded character, then two zero words
    // for a null reference.
    std::vector<uint8_t> inners = Words({2, FloatBits(1), 1, 'x', 0, 0, FloatBits(2), 1, 'y', 0, 0});
    fields.insert(fields.end(), longs.begin(), longs.end());
    fields.insert(fields.end(), floats.begin(), floats.end());
    fields.insert(fields.end(), inners.begin(), inners.end());
    DeserializeObjectFromBytes(*behaviour, WithFields(*behaviour, fields), 0);
    EXPECT_EQ(CallText(instance, "Describe"), "[7;8;9;][1;2;3;4;][0.5;]2:1/x/null;2/y/null;");
    EXPECT_EQ(CallText(instance, "SameArray"), "same");
    // The list ends with room for exactly the four stored elements.
    EXPECT_EQ(CallText(instance, "LongCapacity"), "4");

    // The same length again: the array object stays.
    CallText(instance, "Remember");
    // The three zeros after the numbers are the counts of the other three collections, which must
    // come back empty and not keep their earlier elements.
    std::vector<uint8_t> again = Words({3, 1, 2, 3, 0, 0, 0});
    DeserializeObjectFromBytes(*behaviour, WithFields(*behaviour, again), 0);
    EXPECT_EQ(CallText(instance, "Describe"), "[1;2;3;][][]0");
    EXPECT_EQ(CallText(instance, "SameArray"), "same");
    EXPECT_EQ(FieldLog().Count(), 0u);
}

TEST_F(ScriptFieldTest, DepthLimitDropsDeepFieldsWithOneError)
{
    const char* message =
        "Serialization depth limit exceeded at 'NorvaEngine.Tests::TreeNode'. There may be an object composition "
        "cycle in one or more of your serialized classes.";
    MonoBehaviour* cyclic = Keep(NewLooseScript("Cyclic"));
    FieldBytes(*cyclic);
    // Building the type tree after writing the bytes would be a second chance to report the cycle.
    // The count below shows that it does not.
    ScriptNodes(*cyclic);
    EXPECT_EQ(CountMessages(message), 1u);
    // Remap, read, write and tree lists share the one report.
    EXPECT_EQ(CountMessages("Serialization depth limit exceeded"), 1u);

    // Nine levels: at depth 8 numbers and strings stay, class and array fields go.
    FieldLog().Clear();
    MonoBehaviour* deep = Keep(NewLooseScript("NineDeep"));
    std::vector<uint8_t> bytes = FieldBytes(*deep);
    // The value 8, then a string of length 5: the words spell "eigh" and "t" with three bytes of
    // padding. Nothing follows for the class and array fields dropped at this depth.
    EXPECT_EQ(bytes, Words({8, 5, 0x68676965, 0x00000074}));
    EXPECT_EQ(CountMessages("Serialization depth limit exceeded at 'NorvaEngine.Tests::Level8'"), 1u);
    EXPECT_EQ(CountMessages("Serialization depth limit exceeded"), 1u);
}

TEST_F(ScriptFieldTest, EnumOverLongIsReportedAndLeftOut)
{
    MonoBehaviour* behaviour = Keep(NewLooseScript("BadEnum"));
    // The one remaining word belongs to the field that can be saved. The enum leaves no gap or
    // placeholder in the block.
    EXPECT_EQ(FieldBytes(*behaviour), Words({1}));
    // At least once, because the test does not fix how often the report is repeated.
    EXPECT_GE(CountMessages("Unsupported enum type 'NorvaEngine.Tests.LongEnum' used for field 'value' in class 'BadEnum'"), 1u);
}

TEST_F(ScriptFieldTest, AReferenceToAnObjectOfAnotherClassReadsAsNull)
{
    GameObject* child = Keep(NewGameObject("child"));
    MonoBehaviour* behaviour = Keep(NewLooseScript("Links"));
    // Starts from the component's real block, so the bytes not overwritten below stay valid.
    std::vector<uint8_t> fields = FieldBytes(*behaviour);
    // "child" (a Transform field) and "self" (a Links field) given the game object's ID; "childObject" given it rightly.
    const int32_t id = child->GetInstanceID();
    std::memcpy(fields.data(), &id, 4);
    // References take eight bytes, so the second one starts at offset 8. The ID goes into its
    // first word and the second word stays as it was.
    std::memcpy(fields.data() + 8, &id, 4);
    // Counted from the end, because fields of varying length lie before it: eight bytes of the
    // reference and four more bytes after it.
    const size_t selfAt = fields.size() - 12;
    std::memcpy(fields.data() + selfAt, &id, 4);
    DeserializeObjectFromBytes(*behaviour, WithFields(*behaviour, fields), 0);
    ScriptingObjectPtr instance = behaviour->GetInstance();
    EXPECT_EQ(GetObjectField(instance, "child"), nullptr);
    EXPECT_EQ(GetObjectField(instance, "self"), nullptr);
    // The same ID resolves here, so the nulls above come from the class mismatch and not from an
    // unknown object.
    EXPECT_EQ(GetObjectField(instance, "childObject"), WrapperOf(child));
}

TEST_F(ScriptFieldTest, ATruncatedFieldBlockLeavesTheDefaults)
{
    GameObject* a = Keep(NewGameObject("a"));
    GameObject* b = Keep(NewGameObject("b"));
    MonoBehaviour* source = Keep(NewLooseScript("AllKinds"));
    CallText(source->GetInstance(), "Fill", WrapperOf(a), WrapperOf(b));
    std::vector<uint8_t> bytes;
    SerializeObjectToBytes(*source, bytes, 0);

    MonoBehaviour* target = Keep(NewLooseScript("AllKinds"));
    const std::string defaults = CallText(target->GetInstance(), "Describe");
    // The cuts fall inside the first word, a little further in, halfway, and one byte short of the
    // end. In the last case nearly the whole block is present and still none of it may show in the
    // object.
    for (size_t cut : {OwnFieldsSize() + 2, OwnFieldsSize() + 30, bytes.size() / 2, bytes.size() - 1})
    {
        // Emptied per cut, so that each one has to log its own error.
        FieldLog().Clear();
        std::vector<uint8_t> shortened(bytes.begin(), bytes.begin() + (long)cut);
        // The same target serves every cut, so values left by one failed read would also show up
        // in the next comparison.
        DeserializeObjectFromBytes(*target, shortened, 0);
        EXPECT_EQ(CallText(target->GetInstance(), "Describe"), defaults) << cut;
        EXPECT_TRUE(FieldLog().Contains("is corrupted! Remove it and launch norva again!")) << cut;
    }
}

// The fuzz target's input, bounded: seeds of every class with one to four edits each.
TEST_F(ScriptFieldTest, SeededMutationsOfFieldBlocksReadSafely)
{
    // Null because the environment has already started the world. Only the target components are
    // made here, and a second call would return at once.
    FuzzScriptFieldsInitialize(nullptr);
    // The fixed seed makes the generator produce the same sequence in each run, so a failure can
    // be repeated.
    std::mt19937 random(16);
    // The seeds are taken once, before the first mutation. With ten classes and 150 rounds this
    // makes 1500 inputs, and what earlier inputs did to the targets does not alter the later ones.
    for (const std::vector<uint8_t>& seed : ScriptFieldFuzzSeeds())
        for (int i = 0; i < 150; ++i)
        {
            std::vector<uint8_t> input = MutateSeed(seed, random, 1);
            FuzzScriptFieldsOneInput(input.data(), input.size());
        }
    // The objects are still whole: a full valid block reads back.
    for (const std::vector<uint8_t>& seed : ScriptFieldFuzzSeeds())
        FuzzScriptFieldsOneInput(seed.data(), seed.size());
    EXPECT_EQ(ScriptFieldFuzzSeeds().size(), 10u);
}

TEST_F(ScriptFieldTest, CloningRemapsReferencesToTheClonesChildren)
{
    GameObject* root = Keep(NewGameObject("root"));
    // Not kept: it hangs under root, which is.
    GameObject* child = NewGameObject("child", root);
    GameObject* outside = Keep(NewGameObject("outside"));
    MonoBehaviour* links = AddFieldScript(root, "Links");
    ScriptingObjectPtr instance = links->GetInstance();
    ScriptingObjectPtr childTransform = WrapperOf(child->QueryTransform());
    // Writes a managed field by name, past any access rules of the script. For a reference field
    // Mono expects the object pointer itself, not the address of a variable holding it.
    auto set = [&](ScriptingObjectPtr target, const char* name, ScriptingObjectPtr value) {
        mono_field_set_value(target, mono_class_get_field_from_name(mono_object_get_class(target), name), value);
    };
    set(instance, "child", childTransform);
    set(instance, "childObject", WrapperOf(child));
    set(instance, "outside", WrapperOf(outside));
    set(instance, "self", instance);
    ScriptingObjectPtr inner = GetObjectField(instance, "inner");
    ASSERT_NE(inner, nullptr);
    set(inner, "link", WrapperOf(child));

    GameObject* clone = Keep(CheckedObjectCast<GameObject>(CloneObject(*root)));
    ASSERT_NE(clone, nullptr);
    // Root has one child, so index 0 in the clone is the copy of that child.
    Transform* cloneChildTransform = static_cast<Transform*>(clone->QueryTransform())->GetChild(0);
    MonoBehaviour* cloneLinks = nullptr;
    // Other components, such as the transform, give null and are skipped. Root has a single
    // script, so the one found is the copy of links.
    for (int i = 0; i < clone->GetComponentCount(); ++i)
        if (MonoBehaviour* found = AsMonoBehaviour(clone->GetComponentAtIndex(i)))
            cloneLinks = found;
    ASSERT_NE(cloneLinks, nullptr);
    ScriptingObjectPtr cloned = cloneLinks->GetInstance();
    EXPECT_EQ(GetObjectField(cloned, "child"), WrapperOf(cloneChildTransform));
    EXPECT_EQ(GetObjectField(cloned, "childObject"), WrapperOf(cloneChildTransform->GetGameObjectPtr()));
    // This object is not under root, so it was not cloned and the reference must still lead to the
    // original.
    EXPECT_EQ(GetObjectField(cloned, "outside"), WrapperOf(outside));
    // A component that refers to itself must refer to its copy after cloning, not back to the
    // source.
    EXPECT_EQ(GetObjectField(cloned, "self"), cloned);
    // The remap has to go into nested serialized classes as well as the component's direct fields.
    EXPECT_EQ(GetObjectField(GetObjectField(cloned, "inner"), "link"), WrapperOf(cloneChildTransform->GetGameObjectPtr()));
    // The source keeps its own references.
    EXPECT_EQ(GetObjectField(instance, "child"), childTransform);
}

TEST_F(ScriptFieldTest, CallbacksRunAroundWritesAndReadsOnly)
{
    MonoBehaviour* behaviour = Keep(NewLooseScript("Callbacks"));
    ScriptingClassPtr klass = FieldClass("Callbacks");
    // The counters are static and outlive an instance. Resetting them after the component is made
    // keeps its creation out of the numbers.
    CallStaticText(klass, "ResetCounts");
    std::vector<uint8_t> bytes;
    SerializeObjectToBytes(*behaviour, bytes, 0);
    // The first number counts the callback before a write, the second the one after a read.
    EXPECT_EQ(CallStaticText(klass, "Counts"), "1,0");
    DeserializeObjectFromBytes(*behaviour, bytes, 0);
    EXPECT_EQ(CallStaticText(klass, "Counts"), "1,1");
    ScriptNodes(*behaviour);
    // Building the type tree describes the fields without moving values, so neither number
    // changes.
    EXPECT_EQ(CallStaticText(klass, "Counts"), "1,1");
}

TEST_F(ScriptFieldTest, ScriptableObjectFieldsFollowItsOwnFields)
{
    MonoBehaviour* settings = Keep(NewLooseScript("Settings"));
    std::vector<uint8_t> fields = FieldBytes(*settings);
    // The value 3, then a string of length 8 whose two words spell "sett" and "ings". Eight is a
    // multiple of four, so no padding follows.
    std::vector<uint8_t> expected = Words({3, 8, 0x74746573, 0x73676e69});
    EXPECT_EQ(fields, expected);
}

TEST_F(ScriptFieldTest, RemapListsHoldOnlyReferenceFields)
{
    MonoBehaviour* plain = Keep(NewLooseScript("FloatVector"));
    EXPECT_EQ(CountSerializationCommands(plain->GetScriptCache(), kScriptTransferRemap), 0);
    // The same class has two commands for writing, so the zero above means that there is nothing
    // to remap and not that the class has no fields.
    EXPECT_EQ(CountSerializationCommands(plain->GetScriptCache(), kScriptTransferBinaryWrite), 2);
    MonoBehaviour* links = Keep(NewLooseScript("Links"));
    // child, childObject, outside, children, the nested class with its link, self.
    EXPECT_EQ(CountSerializationCommands(links->GetScriptCache(), kScriptTransferRemap), 7);
}

// The data writer reads the described field block into the script (whose script
// asset is loaded and awake) and the file writer saves it with file and path IDs;
// loading the file brings the fields back.
TEST_F(ScriptFieldTest, FieldsWrittenToAndLoadedFromADataFile)
{
    const char* script =
        "file sharedassets7.assets version 9\n"
        "object 1 MonoScript\n"
        "string \"FileFields\"\nint 0\nuint 0\nstring \"FileFields\"\nstring \"NorvaEngine.Tests\"\n"
        "string \"FieldFixtures.dll\"\nbool 0\n";
    const char* level =
        "file sharedassets8.assets version 9\n"
        "object 1 TextAsset\n"
        "string \"notes\"\nstring \"text\"\nstring \"\"\n"
        "object 2 MonoBehaviour\n"
        "pptr null\nbool 1\nalign\npptr sharedassets7.assets 1\nstring \"\"\n"
        "int 41\nstring \"from a file\"\npptr sharedassets8.assets 1\npptr sharedassets8.assets 1\n";
    PersistentManager& manager = GetPersistentManager();
    std::string error;
    ASSERT_TRUE(WriteDataFolder(script, GetBaseDirectory(), error)) << error;
    const InstanceID scriptID = manager.GetInstanceIDFromPathAndLocalID("sharedassets7.assets", 1);
    // Writing leaves the object in memory. It is destroyed so that the dereference has to load it
    // from the file just written, and it must be loaded before the level's script fields are
    // described.
    DestroyObject(FindObjectByInstanceID(scriptID));
    ASSERT_NE(DereferencePPtr(scriptID), nullptr);

    ASSERT_TRUE(WriteDataFolder(level, GetBaseDirectory(), error)) << error;
    const InstanceID notesID = manager.GetInstanceIDFromPathAndLocalID("sharedassets8.assets", 1);
    const InstanceID behaviourID = manager.GetInstanceIDFromPathAndLocalID("sharedassets8.assets", 2);
    // Both objects have to go: a text asset still in memory would satisfy the reference without
    // being read from the file.
    DestroyObject(FindObjectByInstanceID(behaviourID));
    DestroyObject(FindObjectByInstanceID(notesID));

    MonoBehaviour* loaded = AsMonoBehaviour(DereferencePPtr(behaviourID));
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->GetInstance(), nullptr);
    // Both stored references name object 1, the text asset, yet just the first yields it. The
    // second field reads as null.
    EXPECT_EQ(CallText(loaded->GetInstance(), "Describe"), "41|from a file|notes|null");
    for (InstanceID id : {behaviourID, notesID, scriptID})
        if (Object* object = FindObjectByInstanceID(id))
            DestroyObject(object);
}

namespace
{
int32_t IntField(ScriptingObjectPtr instance, const char* field)
{
    int32_t value = 0;
    // Mono copies the raw field value into the variable, so the field must be a 32-bit integer: a
    // wider one would write past it.
    mono_field_get_value(instance, mono_class_get_field_from_name(mono_object_get_class(instance), field), &value);
    return value;
}

template<class Native>
Native* NativeOf(ScriptingObjectPtr wrapper)
{
    // The cast is unchecked: the caller must name the native type that really belongs to the
    // wrapper.
    return static_cast<Native*>(GetWrapperNativePointer(wrapper));
}

ScriptingObjectPtr ElementOf(ScriptingObjectPtr array, int index)
{
    // The index must be within the array, because the embedding macro does not check it.
    return mono_array_get(reinterpret_cast<MonoArray*>(array), MonoObject*, index);
}

// The items of a List<T> field: its array and its count.
ScriptingObjectPtr ListItem(ScriptingObjectPtr list, int index) { return ElementOf(GetObjectField(list, "_items"), index); }
}

// Every builtin class kind and the layer mask read back equal; null wrapper
// elements come back as default values in new wrappers.
TEST_F(ScriptFieldTest, BuiltinClassKindsReadBackEqual)
{
    MonoBehaviour* source = Keep(NewLooseScript("BuiltinKinds"));
    ASSERT_EQ(CallText(source->GetInstance(), "Fill"), "");
    std::vector<uint8_t> bytes;
    SerializeObjectToBytes(*source, bytes, 0);
    if (const char* dump = std::getenv("NORVA_SCRIPT_FIELD_DUMP"))
        std::ofstream(std::string(dump) + ".builtin.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()) + OwnFieldsSize(), (long)(bytes.size() - OwnFieldsSize()));

    // Writing left the null elements null.
    std::string expected = CallText(source->GetInstance(), "Describe");
    const std::string nullCurve = "|1,2,0,0;/null/|";
    const std::string nullOffset = "RectOffset (l:5 r:6 t:7 b:8)/null/|";
    // Checked before the replacements, as replace would throw on a position that was not found.
    // The text is streamed to show what the script returned instead.
    ASSERT_NE(expected.find(nullCurve), std::string::npos) << expected;
    ASSERT_NE(expected.find(nullOffset), std::string::npos) << expected;
    expected.replace(expected.find(nullCurve), nullCurve.size(), "|1,2,0,0;//|");
    // The position is searched for again because the replacement above shortened the text by four
    // characters. A null offset comes back as one with four zeros.
    expected.replace(expected.find(nullOffset), nullOffset.size(), "RectOffset (l:5 r:6 t:7 b:8)/RectOffset (l:0 r:0 t:0 b:0)/|");

    MonoBehaviour* copy = Keep(NewLooseScript("BuiltinKinds"));
    DeserializeObjectFromBytes(*copy, bytes, 0);
    EXPECT_EQ(CallText(copy->GetInstance(), "Describe"), expected);
    // Compares the stored bytes too, which catches differences that Describe does not print. The
    // source's null elements do not disturb this, since they are written as the same defaults the
    // copy now has.
    EXPECT_EQ(FieldBytes(*copy), FieldBytes(*source));
    // Each read style ran its hook once.
    EXPECT_EQ(IntField(GetObjectField(copy->GetInstance(), "style"), "afterDeserializeCount"), 1);
    EXPECT_EQ(IntField(ListItem(GetObjectField(copy->GetInstance(), "styles"), 0), "afterDeserializeCount"), 1);
    EXPECT_EQ(FieldLog().Count(), 0u);
}

TEST_F(ScriptFieldTest, ANullCurveIsWrittenAsADefaultCurveAndReadAsANewWrapper)
{
    MonoBehaviour* behaviour = Keep(NewLooseScript("NullCurve"));
    // No keys, clamp before and after, then the int.
    const std::vector<uint8_t> expected = Words({0, 2, 2, 7});
    EXPECT_EQ(FieldBytes(*behaviour), expected);
    // Writing must not put the default curve into the script's own field.
    EXPECT_EQ(GetObjectField(behaviour->GetInstance(), "curve"), nullptr);

    // One key with time 0, value 4 and two zero slopes, then 1 and 0 for the two infinity modes
    // and 9 for the int. The modes differ from each other and from the default 2, so swapped or
    // unread ones would show.
    DeserializeObjectFromBytes(*behaviour, WithFields(*behaviour, Words({1, 0, FloatBits(4), 0, 0, 1, 0, 9})), 0);
    ScriptingObjectPtr curve = GetObjectField(behaviour->GetInstance(), "curve");
    ASSERT_NE(curve, nullptr);
    AnimationCurve* native = NativeOf<AnimationCurve>(curve);
    ASSERT_NE(native, nullptr);
    ASSERT_EQ(native->GetKeyCount(), 1);
    EXPECT_EQ(native->GetKey(0).value, 4.0f);
    EXPECT_EQ(native->GetPreInfinityInternal(), 1);
    EXPECT_EQ(native->GetPostInfinityInternal(), 0);
    // The int after the curve has the right value only if the reader consumed exactly the curve's
    // bytes.
    EXPECT_EQ(IntField(behaviour->GetInstance(), "after"), 9);
}

TEST_F(ScriptFieldTest, AStyleArrayIsReplacedOnlyWhenTheStoredLengthDiffers)
{
    MonoBehaviour* behaviour = Keep(NewLooseScript("StyleArray"));
    ScriptingObjectPtr instance = behaviour->GetInstance();
    CallText(instance, "Remember");
    const std::vector<uint8_t> two = FieldBytes(*behaviour);
    // Reads the component's own two styles back into it, so the stored length equals the current
    // one and the existing objects are filled in place.
    DeserializeObjectFromBytes(*behaviour, WithFields(*behaviour, two), 0);
    EXPECT_EQ(CallText(instance, "Same"), "same,same");
    EXPECT_EQ(CallText(instance, "Names"), "first;second;");
    EXPECT_EQ(IntField(ElementOf(GetObjectField(instance, "styles"), 1), "afterDeserializeCount"), 1);

    // Three stored styles: a new array of three new wrappers.
    MonoBehaviour* three = Keep(NewLooseScript("StyleArray"));
    MonoObject* first = ElementOf(GetObjectField(instance, "styles"), 0);
    // Takes the element class from an existing style. The three slots then point at one and the
    // same object, which is written out three times.
    MonoArray* styles = mono_array_new(mono_domain_get(), mono_object_get_class(first), 3);
    for (int i = 0; i < 3; ++i)
        mono_array_setref(styles, i, first);
    mono_field_set_value(three->GetInstance(),
                         mono_class_get_field_from_name(mono_object_get_class(three->GetInstance()), "styles"), styles);
    DeserializeObjectFromBytes(*behaviour, WithFields(*behaviour, FieldBytes(*three)), 0);
    EXPECT_EQ(CallText(instance, "Same"), "new,new");
    EXPECT_EQ(CallText(instance, "Names"), "first;first;first;");
    // One wrapper shared by the three slots, as in the source array, would have counted three.
    EXPECT_EQ(IntField(ElementOf(GetObjectField(instance, "styles"), 2), "afterDeserializeCount"), 1);
}

TEST_F(ScriptFieldTest, NullOffsetsAreWrittenAsZeroAndStayNull)
{
    MonoBehaviour* behaviour = Keep(NewLooseScript("OffsetArray"));
    // A count of 3, then four numbers per element. The null one takes up its four zeros, so the
    // third still starts where it should.
    EXPECT_EQ(FieldBytes(*behaviour), Words({3, 1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8}));
    EXPECT_EQ(CallText(behaviour->GetInstance(), "Nulls"), "False,True,False");
}

TEST_F(ScriptFieldTest, LayerMaskBytesAndTypeTree)
{
    MonoBehaviour* behaviour = Keep(NewLooseScript("LayerMasks"));
    // The single mask, then a count of 2 and the two masks of the list, one with just the lowest
    // bit and one with just the highest.
    const std::vector<uint8_t> expected = Words({0xF0, 2, 1, 0x80000000u});
    EXPECT_EQ(FieldBytes(*behaviour), expected);
    MonoBehaviour* copy = Keep(NewLooseScript("LayerMasks"));
    // Stores one list element where the component has two, so the list has to shrink, and a mask
    // with all bits set has to survive.
    DeserializeObjectFromBytes(*copy, WithFields(*copy, Words({0x12345678, 1, 0xFFFFFFFFu})), 0);
    EXPECT_EQ(FieldBytes(*copy), Words({0x12345678, 1, 0xFFFFFFFFu}));
    EXPECT_EQ(ScriptNodes(*behaviour),
              "BitField mask 4 0x800 v2\n unsigned int m_Bits 4 0x400801\n"
              "vector masks -1 0x800\n Array Array -1 0x800\n  int size 4 0x800\n  BitField data 4 0x800 v2\n"
              "   unsigned int m_Bits 4 0x400801\n");
}

TEST_F(ScriptFieldTest, CurveAndGradientTypeTrees)
{
    MonoBehaviour* curve = Keep(NewLooseScript("NullCurve"));
    EXPECT_EQ(ScriptNodes(*curve),
              "AnimationCurve curve -1 0x800 v2\n vector m_Curve -1 0x801\n  Array Array -1 0x801\n   int size 4 0x801\n"
              "   Keyframe data 16 0x801\n    float time 4 0x801\n    float value 4 0x801\n    float inSlope 4 0x801\n"
              "    float outSlope 4 0x801\n int m_PreInfinity 4 0x801\n int m_PostInfinity 4 0x801\nint after 4 0x800\n");
    // The size is the sum of the parts: eight keys of 4 bytes, sixteen times of 2 bytes and two
    // counts of 1 byte make 66. The mark on the last count adds alignment that the number does not
    // include.
    std::string gradient = "GradientNEW gradient 66 0x800\n";
    for (int i = 0; i < 8; ++i)
        gradient += " ColorRGBA key" + std::to_string(i) + " 4 0x801 v2\n  unsigned int rgba 4 0x801\n";
    for (const char* prefix : {"ctime", "atime"})
        for (int i = 0; i < 8; ++i)
            gradient += std::string(" UInt16 ") + prefix + std::to_string(i) + " 2 0x801\n";
    gradient += " UInt8 m_NumColorKeys 1 0x801\n UInt8 m_NumAlphaKeys 1 0x801 A\n";
    const std::string nodes = ScriptNodes(*Keep(NewLooseScript("StyleAndGradient")));
    // Searched for and not compared whole, because this class has style fields whose nodes are in
    // the same text.
    EXPECT_NE(nodes.find(gradient), std::string::npos) << nodes;
}

TEST_F(ScriptFieldTest, StyleTypeTreeListsTheLayoutInOrder)
{
    MonoBehaviour* behaviour = Keep(NewLooseScript("OneStyle"));
    std::string expected =
        "GUIStyle style -1 0x800\n string m_Name -1 0x800 A\n  Array Array -1 0x801 A\n   int size 4 0x801\n"
        "   char data 1 0x801\n";
    for (const char* state :
         {"m_Normal", "m_Hover", "m_Active", "m_Focused", "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"})
    {
        // 24 bytes are a reference of 8 and a colour of four floats.
        expected += std::string(" GUIStyleState ") + state + " 24 0x800\n";
        expected += "  PPtr<Texture2D> m_Background 8 0x800\n   int m_FileID 4 0x801\n   int m_PathID 4 0x801\n";
        expected += "  ColorRGBA m_TextColor 16 0x200800\n";
        for (const char* channel : {"r", "g", "b", "a"})
            expected += std::string("   float ") + channel + " 4 0x200801\n";
    }
    for (const char* offset : {"m_Border", "m_Margin", "m_Padding", "m_Overflow"})
    {
        expected += std::string(" RectOffset ") + offset + " 16 0x800\n";
        for (const char* side : {"m_Left", "m_Right", "m_Top", "m_Bottom"})
            expected += std::string("  int ") + side + " 4 0x800\n";
    }
    expected += " PPtr<Font> m_Font 8 0x800\n  int m_FileID 4 0x801\n  int m_PathID 4 0x801\n";
    expected += " int m_FontSize 4 0x800\n int m_FontStyle 4 0x800\n int m_Alignment 4 0x800\n";
    // The two bools share one word: the align mark is on the second, so they lie side by side and
    // padding follows the pair. The stretch flags at the end work the same way.
    expected +=
        " bool m_WordWrap 1 0x800\n bool m_RichText 1 0x800 A\n int m_TextClipping 4 0x800\n int m_ImagePosition 4 0x800\n";
    expected += " Vector2f m_ContentOffset 8 0x200800\n  float x 4 0x200800\n  float y 4 0x200800\n";
    expected +=
        " float m_FixedWidth 4 0x800\n float m_FixedHeight 4 0x800\n bool m_StretchWidth 1 0x800\n bool m_StretchHeight 1 0x800 "
        "A\n";
    EXPECT_EQ(ScriptNodes(*behaviour), expected);
}

// A writing remap changes the style's references and runs its hook; the
// gradient has no remap command and keeps its wrapper and value.
TEST_F(ScriptFieldTest, RemapChangesStyleReferencesAndLeavesGradientAlone)
{
    MonoBehaviour* behaviour = Keep(NewLooseScript("StyleAndGradient"));
    ScriptingObjectPtr instance = behaviour->GetInstance();
    // One command each for the single style and the list of styles.
    EXPECT_EQ(CountSerializationCommands(behaviour->GetScriptCache(), kScriptTransferRemap), 2);
    ScriptingObjectPtr style = GetObjectField(instance, "style");
    ScriptingObjectPtr gradient = GetObjectField(instance, "gradient");
    GradientNEW* gradientNative = NativeOf<GradientNEW>(gradient);
    ASSERT_NE(gradientNative, nullptr);
    // Noted before the remap, to be compared with the same key afterwards.
    const uint32_t key0 = gradientNative->GetKey(0).GetPacked();
    // These IDs need no real objects behind them: the remap looks numbers up in the table and the
    // test reads the numbers back.
    NativeOf<GUIStyle>(style)->m_Font = 100;
    NativeOf<GUIStyle>(style)->m_States[5].m_Background = 200;
    NativeOf<GUIStyle>(ListItem(GetObjectField(instance, "styles"), 0))->m_Font = 200;

    // 200 is used in a state and in the list's first style, so one table entry has to take effect
    // in both places.
    const RemapFunctorTempRemapTable::RemapTable table = {{100, 101}, {200, 202}};
    RemapFunctorTempRemapTable functor(table);
    PPtrRemapTransfer transfer(0, true);
    transfer.SetGenerateIDFunctor(&functor);
    TransferScriptingObject(transfer, instance, FieldClass("StyleAndGradient"), behaviour->GetScriptCache());

    ScriptingObjectPtr remapped = GetObjectField(instance, "style");
    // The wrapper is the same object as before, so script code that holds the style sees the new
    // references.
    EXPECT_EQ(remapped, style);
    EXPECT_EQ(NativeOf<GUIStyle>(remapped)->m_Font, 101);
    EXPECT_EQ(NativeOf<GUIStyle>(remapped)->m_States[5].m_Background, 202);
    // This state had no background. It stays 0 beside a neighbour that was changed.
    EXPECT_EQ(NativeOf<GUIStyle>(remapped)->m_States[4].m_Background, 0);
    EXPECT_EQ(IntField(remapped, "afterDeserializeCount"), 1);
    ScriptingObjectPtr list = GetObjectField(instance, "styles");
    EXPECT_EQ(NativeOf<GUIStyle>(ListItem(list, 0))->m_Font, 202);
    EXPECT_EQ(IntField(ListItem(list, 0), "afterDeserializeCount"), 1);
    // The null element got a default style.
    ASSERT_NE(ListItem(list, 1), nullptr);
    EXPECT_EQ(IntField(ListItem(list, 1), "afterDeserializeCount"), 1);
    EXPECT_EQ(GetObjectField(instance, "gradient"), gradient);
    EXPECT_EQ(NativeOf<GradientNEW>(gradient), gradientNative);
    EXPECT_EQ(gradientNative->GetKey(0).GetPacked(), key0);
}
