// The navigation layers: defaults, the name lookup, bounds and the serialized form.
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "tests/Runtime/NavMesh/NavMeshTestSupport.h"

namespace
{
// These tests check the navigation layers through the default object the fixture supplies. The
// first three use its accessors: built-in values, name lookup and index bounds. The last two pass
// the same object through the type tree builder and the byte serializer. Tests that change a layer
// do so on the object they fetched, and the serialization tests rely on untouched defaults, since
// the expected names and sizes follow from them.
class NavMeshLayersTest : public NavMeshTest
{
};

// Steps from the first child without a bounds check, so callers assert the child count before they
// index.
const TypeTree& Child(const TypeTree& node, int index) { return *std::next(node.m_Children.begin(), index); }

TEST_F(NavMeshLayersTest, ResetWritesTheThreeBuiltInLayers)
{
    NavMeshLayers& layers = Layers();
    EXPECT_EQ(layers.GetLayer(0).name, "Default");
    EXPECT_EQ(layers.GetLayer(1).name, "Not Walkable");
    EXPECT_EQ(layers.GetLayerCost(2), 2.0f);
    EXPECT_EQ(layers.GetLayer(0).editType, 2);
    EXPECT_EQ(layers.GetLayer(1).editType, 0);
    EXPECT_EQ(layers.GetLayer(31).editType, 3);
    EXPECT_EQ(layers.GetLayerCost(31), 1.0f);
}

TEST_F(NavMeshLayersTest, NamesFindTheLowestLayer)
{
    NavMeshLayers& layers = Layers();
    EXPECT_EQ(layers.GetNavMeshLayerFromName("Jump"), 2);
    EXPECT_EQ(layers.GetNavMeshLayerFromName("jump"), -1);
    EXPECT_EQ(layers.GetNavMeshLayerFromName("Water"), -1);
    // The higher index is named first, so a lookup that returned the earliest assignment would
    // give 9 rather than 5.
    layers.SetLayerName(9, "Water");
    layers.SetLayerName(5, "Water");
    EXPECT_EQ(layers.GetNavMeshLayerFromName("Water"), 5);
}

TEST_F(NavMeshLayersTest, IndicesBeyondTheLastLayerAreRefused)
{
    NavMeshLayers& layers = Layers();
    layers.SetLayerCost(32, 5.0f);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Index out of bounds"});
    // Emptied so that the next comparison sees only the message from the getter, not the one from
    // the setter.
    m_Log.Clear();
    EXPECT_EQ(layers.GetLayerCost(32), 0.0f);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Index out of bounds"});
    // A refused write must not land in a valid slot either, as it would if index 32 wrapped round
    // to 0.
    for (unsigned i = 0; i < 32; ++i)
        EXPECT_NE(layers.GetLayerCost(i), 5.0f);
    layers.SetLayerCost(31, 5.0f);
    EXPECT_EQ(layers.GetLayerCost(31), 5.0f);
}

TEST_F(NavMeshLayersTest, TheTypeTreeNamesEachLayerAndFlagsWhatCannotBeEdited)
{
    TypeTree tree;
    BuildTypeTreeForObject(Layers(), tree, 0);
    ASSERT_EQ(tree.m_Children.size(), 33u); // "Base", then 32 layers
    // Child 0 is "Base", so layer n is child n + 1. User layers count from 0 after the three
    // built-in ones: child 32 is layer 31, hence "User Layer 28".
    EXPECT_EQ(Child(tree, 1).m_Name, "Built-in Layer 0");
    EXPECT_EQ(Child(tree, 3).m_Name, "Built-in Layer 2");
    EXPECT_EQ(Child(tree, 4).m_Name, "User Layer 0");
    EXPECT_EQ(Child(tree, 32).m_Name, "User Layer 28");
    const TypeTree& notWalkable = Child(tree, 2);
    EXPECT_EQ(notWalkable.m_Type, "NavMeshLayerData");
    ASSERT_EQ(notWalkable.m_Children.size(), 3u);
    EXPECT_EQ(Child(notWalkable, 0).m_MetaFlag & 0x10u, 0x10u); // editType 0: the name is fixed
    EXPECT_EQ(Child(notWalkable, 1).m_MetaFlag & 0x10u, 0x10u);
    const TypeTree& jump = Child(tree, 3);
    EXPECT_EQ(Child(jump, 0).m_MetaFlag & 0x10u, 0x10u); // editType 2: the cost may change
    EXPECT_EQ(Child(jump, 1).m_MetaFlag & 0x10u, 0u);
    EXPECT_EQ(Child(jump, 2).m_MetaFlag & 0x11u, 0x11u);
}

TEST_F(NavMeshLayersTest, TheBinaryFormIsThirtyTwoEntriesInOrder)
{
    std::vector<uint8_t> bytes;
    SerializeObjectToBytes(Layers(), bytes, 0);
    // "Default" 4+7+1 pad, cost, editType; "Not Walkable" 4+12; "Jump" 4+4; 29 empty names.
    EXPECT_EQ(bytes.size(), size_t((12 + 8) + (16 + 8) + (8 + 8) + 29 * (4 + 8)));
}
}
