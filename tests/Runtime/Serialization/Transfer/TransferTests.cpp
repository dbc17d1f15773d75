// Type trees: node shapes and sizes, meta-flag inheritance and alignment marks,
// numbering, offsets, equality, copies, path lookups and field renames.
#include <gtest/gtest.h>

#include <cstring>
#include "Runtime/Serialization/FieldNameConversion.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "tests/Runtime/Serialization/Transfer/SampleObjects.h"

namespace
{
// Checks type trees by running small visits through BuildTree, or whole objects through
// BuildTypeTreeForObject, and inspecting the nodes that result. ExpectTree flattens a tree
// depth-first and compares it row by row, while Child and path lookups reach single nodes for
// properties that rows leave out, such as versions, indices, offsets and parent links. The fixture
// registers the sample classes before each of its tests. The field rename test stands apart from
// the fixture and creates and destroys its own registry.
class TransferTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterSampleClasses(); }
};

// Builds a tree from a visit over a root named "Root".
template<class Visit>
TypeTree BuildTree(Visit visit, uint32_t flags = 0, void* object = nullptr, int objectSize = 0)
{
    TypeTree tree;
    TypeTreeTransfer transfer(tree, flags, object, objectSize);
    // BeginField takes the name before the type, so expected rows show this root as type "Root"
    // with name "Base". The visit must run while the root is open, or its fields would have no
    // parent.
    transfer.BeginField("Base", "Root", object, 0);
    visit(transfer);
    transfer.EndField();
    return tree;
}

const TypeTree& Child(const TypeTree& node, size_t index)
{
    // The index is not checked, so it must be below the number of children. The result refers into
    // the given tree and is valid while that tree lives unchanged.
    auto it = node.m_Children.begin();
    std::advance(it, index);
    return *it;
}

// One row of an expected tree, depth-first: depth, type, name, size, array flag, meta flags.
struct Row
{
    int depth;
    // Expected rows point these at string literals. Rows made by Flatten leave them null and keep
    // their text in a separate vector.
    const char* type;
    const char* name;
    int size;
    int isArray;
    uint32_t meta;
};

void Flatten(const TypeTree& node, int depth, std::vector<Row>& out, std::vector<std::string>& strings)
{
    // Two strings are added per node in the same order as the rows, so row i has its type at 2 * i
    // and its name at 2 * i + 1. Row 3, for example, uses strings 6 and 7.
    strings.push_back(node.m_Type);
    strings.push_back(node.m_Name);
    out.push_back(Row{depth, nullptr, nullptr, node.m_ByteSize, node.m_IsArray, node.m_MetaFlag});
    for (const TypeTree& child : node.m_Children)
        Flatten(child, depth + 1, out, strings);
}

void ExpectTree(const TypeTree& tree, const std::vector<Row>& expected)
{
    std::vector<Row> rows;
    std::vector<std::string> strings;
    Flatten(tree, 0, rows, strings);
    // This has to be an assertion that stops the function: with differing counts, the loop below
    // would index past the end of the expected rows.
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "row " << i << " " << expected[i].type << " " << expected[i].name);
        EXPECT_EQ(rows[i].depth, expected[i].depth);
        EXPECT_EQ(strings[2 * i], expected[i].type);
        EXPECT_EQ(strings[2 * i + 1], expected[i].name);
        EXPECT_EQ(rows[i].size, expected[i].size);
        EXPECT_EQ(rows[i].isArray, expected[i].isArray);
        EXPECT_EQ(rows[i].meta, expected[i].meta);
    }
}
}

// A structure's size is the sum of its children, so three 4-byte floats give 12 for the vector and
// 12 for the root. One child of size -1 makes the total -1 instead, whatever its siblings hold.
TEST_F(TransferTest, FixedStructuresAddUpAndVariableFieldsMakeEveryAncestorVariable)
{
    TypeTree fixed = BuildTree([](TypeTreeTransfer& t) {
        Vector3Sample v;
        t.Transfer(v, "m_Position");
    });
    ExpectTree(fixed, {
                          {0, "Root", "Base", 12, 0, 0},
                          {1, "Vector3f", "m_Position", 12, 0, 0},
                          {2, "float", "x", 4, 0, 0},
                          {2, "float", "y", 4, 0, 0},
                          {2, "float", "z", 4, 0, 0},
                      });

    TypeTree variable = BuildTree([](TypeTreeTransfer& t) {
        int32_t a = 0;
        // The vector is empty, yet its tree still has a data node. That node describes one
        // element, 2 bytes for int16_t, and the -1 begins at the Array node and passes up through
        // "vector" to the root.
        std::vector<int16_t> values;
        t.Transfer(a, "m_A");
        t.Transfer(values, "m_Values");
    });
    ExpectTree(variable, {
                             {0, "Root", "Base", -1, 0, 0},
                             {1, "int", "m_A", 4, 0, 0},
                             {1, "vector", "m_Values", -1, 0, 0},
                             {2, "Array", "Array", -1, 1, 0},
                             {3, "int", "size", 4, 0, 0},
                             {3, "SInt16", "data", 2, 0, 0},
                         });
}

// The visit never calls Align, so the marks come from the string transfer itself. The Array node
// carries 0x4000, meaning alignment follows it, and its ancestors "string" and the root carry
// 0x8000, meaning a descendant aligns. The characters and the later int stay at 0.
TEST_F(TransferTest, StringNodesAlignAfterTheirArray)
{
    TypeTree tree = BuildTree([](TypeTreeTransfer& t) {
        std::string name;
        int32_t after = 0;
        t.Transfer(name, "m_Name");
        t.Transfer(after, "m_After");
    });
    ExpectTree(tree, {
                         {0, "Root", "Base", -1, 0, 0x8000},
                         {1, "string", "m_Name", -1, 0, 0x8000},
                         {2, "Array", "Array", -1, 1, 0x4000},
                         {3, "int", "size", 4, 0, 0},
                         {3, "char", "data", 1, 0, 0},
                         {1, "int", "m_After", 4, 0, 0},
                     });
}

// Ordinary flags pass down and alignment marks pass up. m_Level ends with its own 0x100, the
// inherited 0x1 and the mark 0x4000, giving 0x4101. Settings combines 0x1 with 0x8000, while the
// root gets just 0x8000. Padding is not counted in sizes: Settings is 1 + 1 = 2, and the root is 2
// + 4 = 6.
TEST_F(TransferTest, AlignMarksTheLastFieldAndEveryAncestorButNoLaterSibling)
{
    TypeTree tree = BuildTree([](TypeTreeTransfer& t) {
        t.BeginField("m_Settings", "Settings", nullptr, 0x1);
        bool enabled = false;
        uint8_t level = 0;
        t.Transfer(enabled, "m_Enabled");
        t.Transfer(level, "m_Level", 0x100);
        // Align must come while Settings is open and right after m_Level, because it marks the
        // last field visited. After EndField, Settings itself would be that field.
        t.Align();
        t.EndField();
        int32_t later = 0;
        t.Transfer(later, "m_Later");
    });
    ExpectTree(tree, {
                         {0, "Root", "Base", 6, 0, 0x8000},
                         {1, "Settings", "m_Settings", 2, 0, 0x8001},
                         {2, "bool", "m_Enabled", 1, 0, 0x1},
                         {2, "UInt8", "m_Level", 1, 0, 0x4101},
                         {1, "int", "m_Later", 4, 0, 0},
                     });
}

// A reference is a fixed structure of two 4-byte ints, 8 bytes in total, and both ints inherit its
// 0x41. A blob is itself the array node, with no "Array" node beneath it as a vector has. Its
// 0x4001 is the given 0x1 plus the alignment mark, and its children take just the 0x1.
TEST_F(TransferTest, ReferencesBlobsAndVersions)
{
    TypeTree tree = BuildTree([](TypeTreeTransfer& t) {
        PPtr<SampleObject> reference;
        t.Transfer(reference, "m_Other", 0x41);
        // m_Other is already closed here, so the version goes to the root and m_Other keeps the
        // default of 1.
        t.SetVersion(3);
        uint32_t size = 0;
        t.TransferTypelessData(size, nullptr, "m_Data", 0x1);
        // Visiting the contents adds no node; the size and data children both come from the call
        // before.
        t.TransferTypelessDataContents(size, nullptr);
    });
    ExpectTree(tree, {
                         {0, "Root", "Base", -1, 0, 0x8000},
                         {1, "PPtr<SampleObject>", "m_Other", 8, 0, 0x41},
                         {2, "int", "m_FileID", 4, 0, 0x41},
                         {2, "int", "m_PathID", 4, 0, 0x41},
                         {1, "TypelessData", "m_Data", -1, 1, 0x4001},
                         {2, "int", "size", 4, 0, 0x1},
                         {2, "UInt8", "data", 1, 0, 0x1},
                     });
    EXPECT_EQ(Child(tree, 0).m_Version, 1);
    EXPECT_EQ(tree.m_Version, 3); // SetVersion names the node that is open
}

TEST_F(TransferTest, NumberingSkipsFlaggedNodesOnlyWhenAsked)
{
    auto visit = [](TypeTreeTransfer& t) {
        int32_t a = 0, b = 0, c = 0;
        t.Transfer(a, "a");
        // The flag passes down like other meta flags, so the child named "inherits" is unnumbered
        // as well although its own call sets nothing.
        t.BeginField("hidden", "Hidden", nullptr, kUnnumberedNodeMetaFlag);
        t.Transfer(b, "inherits");
        t.EndField();
        t.Transfer(c, "c");
    };
    TypeTree numbered = BuildTree(visit);
    TypeTree skipping = BuildTree(visit, kTypeTreeSkipUnnumberedNodes);
    const int expectedAll[] = {0, 1, 2, 3, 4};
    // Skipped nodes get -1 and use up no number, so "c" takes 2 here where full numbering gives it
    // 4.
    const int expectedSkipping[] = {0, 1, -1, -1, 2};
    // Both rows list the nodes depth-first, root, a, hidden, inherits, c, to line up with the
    // expected arrays. The pointers refer into the two trees, which must stay unchanged while they
    // are used.
    const TypeTree* nodes[2][5] = {
        {&numbered, &Child(numbered, 0), &Child(numbered, 1), &Child(Child(numbered, 1), 0), &Child(numbered, 2)},
        {&skipping, &Child(skipping, 0), &Child(skipping, 1), &Child(Child(skipping, 1), 0), &Child(skipping, 2)},
    };
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(nodes[0][i]->m_Index, expectedAll[i]) << i;
        EXPECT_EQ(nodes[1][i]->m_Index, expectedSkipping[i]) << i;
    }
    // Only the numbering differs: the trees compare equal.
    EXPECT_TRUE(numbered == skipping);
}

TEST_F(TransferTest, ByteOffsetsOnlyForFieldsInsideTheObject)
{
    // A real object is needed because offsets are differences between a member's address and the
    // object's start.
    SampleObject* object =
        static_cast<SampleObject*>(ProduceObject(kSampleObjectClassID, 0, kMemBaseObject, kCreateObjectDefault));
    TypeTree tree;
    BuildTypeTreeForObject(*object, tree, 0);
    EXPECT_EQ(tree.m_Type, "SampleObject");
    EXPECT_EQ(tree.m_Name, "Base");
    const TypeTree* intNode = FindTypeTreeNodeByPath(tree, "m_Int");
    ASSERT_NE(intNode, nullptr);
    EXPECT_EQ(intNode->m_ByteOffset, static_cast<int>(reinterpret_cast<char*>(&object->m_Int) - reinterpret_cast<char*>(object)));
    // The node keeps the member's live address, so m_DirectPtr must not be followed once the
    // object is destroyed.
    EXPECT_EQ(intNode->m_DirectPtr, &object->m_Int);
    // The offset of a nested field is measured from the whole object, not from m_Position.
    const TypeTree* x = FindTypeTreeNodeByPath(tree, "m_Position.x");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->m_ByteOffset,
              static_cast<int>(reinterpret_cast<char*>(&object->m_Position.x) - reinterpret_cast<char*>(object)));
    // Stack temporaries and address-less nodes keep -1.
    EXPECT_EQ(FindTypeTreeNodeByPath(tree, "m_Other.m_FileID")->m_ByteOffset, -1);
    EXPECT_EQ(FindTypeTreeNodeByPath(tree, "m_Name.Array")->m_ByteOffset, -1);
    EXPECT_EQ(tree.m_ByteOffset, 0);

    // Building again starts from a fresh tree.
    BuildTypeTreeForObject(*object, tree, 0);
    // Nine is the number of fields SampleObject visits. Nodes added to the earlier tree instead of
    // replacing it would give 18.
    EXPECT_EQ(tree.m_Children.size(), 9u);
    DestroyObject(object);
}

TEST_F(TransferTest, EqualityComparesShapeVersionsAndAlignmentOnly)
{
    // Builds the same two-field tree with one property varied at a time, so a failed comparison
    // points to a single cause.
    auto make = [](int version, bool align, int extraIndexShift) {
        TypeTree tree = BuildTree([&](TypeTreeTransfer& t) {
            bool flag = false;
            t.Transfer(flag, "flag");
            if (align)
                t.Align();
            t.BeginField("inner", "Inner", nullptr, 0x10);
            t.SetVersion(version);
            int32_t v = 0;
            t.Transfer(v, "v");
            t.EndField();
        });
        // The second child is "inner". A shift of 5 raises its index by 5 and sets its offset to
        // 495, and the comparison below still expects equality, so neither value may count.
        TypeTree& inner = *std::next(tree.m_Children.begin());
        inner.m_Index += extraIndexShift;
        inner.m_ByteOffset = 99 * extraIndexShift;
        return tree;
    };
    TypeTree base = make(2, true, 0);
    EXPECT_TRUE(base == make(2, true, 5));
    EXPECT_FALSE(base == make(3, true, 0));
    // Without Align, the flag node loses 0x4000 and the root loses 0x8000, which is enough to make
    // the trees differ.
    EXPECT_FALSE(base == make(2, false, 0));
    TypeTree otherMeta = make(2, true, 0);
    // 0x100 is not an alignment mark, so adding it leaves the trees equal. The rename afterwards
    // shows that names do count.
    otherMeta.m_Children.back().m_MetaFlag |= 0x100;
    EXPECT_TRUE(base == otherMeta);
    otherMeta.m_Children.back().m_Name = "renamed";
    EXPECT_FALSE(base == otherMeta);
}

TEST_F(TransferTest, AssignmentCopiesDeeplyAndRelinksParents)
{
    TypeTree source = BuildTree([](TypeTreeTransfer& t) {
        std::vector<std::string> names;
        t.Transfer(names, "m_Names");
    });
    TypeTree target = BuildTree([](TypeTreeTransfer& t) {
        // The target starts with four children so that the assignment has old nodes to drop; the
        // count of 1 below shows that none survive.
        for (int i = 0; i < 4; ++i)
        {
            int32_t v = 0;
            t.Transfer(v, "spare");
        }
    });
    target = source;
    EXPECT_TRUE(target == source);
    EXPECT_EQ(target.m_Children.size(), 1u);
    const TypeTree& array = Child(Child(target, 0), 0);
    // Parent links must lead to the target's own nodes. Copying the pointers as they are would
    // leave them aimed at the source tree, and they would dangle once it was gone.
    EXPECT_EQ(array.m_Father, &Child(target, 0));
    EXPECT_EQ(Child(target, 0).m_Father, &target);
    EXPECT_EQ(Child(array, 1).m_Father, &array);
    // The element node has no address in an object, so it holds -1 and null here, while its index
    // carries over from the source.
    EXPECT_EQ(Child(array, 1).m_ByteOffset, -1);
    EXPECT_EQ(Child(array, 1).m_DirectPtr, nullptr);
    EXPECT_EQ(Child(array, 1).m_Index, Child(Child(Child(source, 0), 0), 1).m_Index);

    // Copy construction is checked apart from assignment, because here there is no earlier tree to
    // replace.
    TypeTree copy(source);
    EXPECT_TRUE(copy == source);
}

TEST_F(TransferTest, PathLookupsFollowFieldNamesExactly)
{
    TransformLike* transform =
        static_cast<TransformLike*>(ProduceObject(kTransformLikeClassID, 0, kMemBaseObject, kCreateObjectDefault));
    TypeTree tree;
    BuildTypeTreeForObject(*transform, tree, 0);
    const TypeTree* x = FindTypeTreeNodeByPath(tree, "m_LocalPosition.x");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->m_Type, "float");
    EXPECT_EQ(x->m_Father->m_Name, "m_LocalPosition");
    EXPECT_EQ(FindTypeTreeNodeByPath(tree, "m_LocalRotation.w")->m_Type, "float");
    EXPECT_EQ(FindTypeTreeNodeByPath(tree, "m_Nothing.x"), nullptr);
    // The node w exists under m_LocalRotation, so this shows that each step searches just the
    // children of the node found before it.
    EXPECT_EQ(FindTypeTreeNodeByPath(tree, "m_LocalPosition.w"), nullptr);
    // A name that is merely a prefix does not match, and neither does a path ending in a dot,
    // since no child has an empty name. Failed lookups return null instead of the last node found.
    EXPECT_EQ(FindTypeTreeNodeByPath(tree, "m_LocalPositio"), nullptr);
    EXPECT_EQ(FindTypeTreeNodeByPath(tree, "m_LocalPosition."), nullptr);
    EXPECT_EQ(FindTypeTreeNodeByPath(tree, ""), nullptr);
    DestroyObject(transform);
}

TEST(FieldNameConversion, EngineRenamesAreRegisteredOnceEach)
{
    CreateFieldNameConversionRegistry();
    const FieldNameConversionMap* map = GetFieldNameConversions();
    ASSERT_NE(map, nullptr);
    // The size counts pairs of type and old name. Each pair holds a set of new names, so adding
    // another name to a known pair leaves this number alone.
    EXPECT_EQ(map->size(), 25u);
    auto names = map->find(std::make_pair("Animation", "m_AnimateIfVisible"));
    ASSERT_NE(names, map->end());
    ASSERT_EQ(names->second.size(), 1u);
    EXPECT_STREQ(*names->second.begin(), "m_AnimateOnlyIfVisible");

    // Keys and names compare as text, not as pointers.
    std::string type = "Camera";
    std::string oldName = "is ortho graphic";
    std::string newName = "orthographic";
    RegisterFieldNameConversion(type.c_str(), oldName.c_str(), newName.c_str());
    EXPECT_EQ(map->size(), 25u);
    EXPECT_EQ(map->find(std::make_pair("Camera", "is ortho graphic"))->second.size(), 1u);

    // One old name may lead to several new ones, so a different target joins the set instead of
    // replacing the first.
    RegisterFieldNameConversion("Camera", "is ortho graphic", "m_Orthographic");
    EXPECT_EQ(map->find(std::make_pair("Camera", "is ortho graphic"))->second.size(), 2u);
    DestroyFieldNameConversionRegistry();
    // After destruction the getter returns null, and the map pointer fetched earlier must no
    // longer be used.
    EXPECT_EQ(GetFieldNameConversions(), nullptr);
}
