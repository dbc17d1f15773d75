// The tree database's checks: positions clamped into the terrain, trees of a
// kind that does not exist removed with one error per kind.
#include <gtest/gtest.h>
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Terrain/TerrainData.h"
#include "tests/Support/EngineOnce.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Runs ValidateTrees on hand-made tree lists and checks both what is left in the list and what was
// logged. Each test gets a fresh asset with three empty prototypes, so indices 0 to 2 are valid
// and anything else names a missing kind. Trees are pushed straight into the instance list, which
// leaves them unchecked until ValidateTrees runs.
class TreeDatabaseTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(InitializeEngineOnce(EngineOptions())); }
    void SetUp() override
    {
        m_Data = static_cast<TerrainData*>(ProduceObject(kClassTerrainData, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(m_Data, nullptr);
        Trees().GetTreePrototypes().resize(3);
    }
    void TearDown() override { DestroyObjectHighLevel(m_Data, true); }
    TreeDatabase& Trees() { return m_Data->GetTreeDatabase(); }

    TerrainData* m_Data = nullptr;
};

TreeInstance MakeTree(const Vector3f& position, int index)
{
    TreeInstance tree;
    tree.position = position;
    tree.index = index;
    return tree;
}

TEST_F(TreeDatabaseTest, TreesOfAMissingKindGoWithOneErrorForTheKind)
{
    for (int i = 0; i < 1000; ++i)
        Trees().GetInstances().push_back(MakeTree(Vector3f(0.5f, 0.0f, 0.5f), 7));
    // Capturing starts just before the check, so the count below holds only what is logged from
    // here on.
    LogCapture log;
    Trees().ValidateTrees();
    EXPECT_TRUE(Trees().GetInstances().empty());
    // A thousand trees share index 7, so an error per tree would give 1000 entries here.
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_NE(log.Entries()[0].message.find("invalid prototype index 7"), std::string::npos);
}

TEST_F(TreeDatabaseTest, PositionsAreClampedIntoTheTerrainAndValidKindsStay)
{
    const struct
    {
        Vector3f position, stored;
    } cases[] = {
        {Vector3f(1.3f, -0.2f, 0.5f), Vector3f(1.0f, 0.0f, 0.5f)},
        {Vector3f(-4.0f, 2.0f, 1.0f), Vector3f(0.0f, 1.0f, 1.0f)},
        {Vector3f(0.25f, 0.5f, 0.75f), Vector3f(0.25f, 0.5f, 0.75f)},
    };
    // Index 2 is the last valid one with three prototypes.
    for (const auto& c : cases)
        Trees().GetInstances().push_back(MakeTree(c.position, 2));
    // A negative index is a missing kind as well; this tree must go while the three before it stay
    // in order.
    Trees().GetInstances().push_back(MakeTree(Vector3f(0.5f, 0.5f, 0.5f), -1));
    LogCapture log;
    Trees().ValidateTrees();
    ASSERT_EQ(Trees().GetInstances().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        EXPECT_EQ(Trees().GetInstances()[i].position, cases[i].stored) << i;
        EXPECT_EQ(Trees().GetInstances()[i].index, 2);
    }
    // The one error is for index -1: moving a position into the 0 to 1 range logs nothing.
    EXPECT_EQ(log.Count(), 1u);
}
}
