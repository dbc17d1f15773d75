// The level choice of the LOD group manager: perspective and orthographic
// cameras, the maximum level, cross-fades, forced levels and culling.
#include <cmath>
#include <gtest/gtest.h>
#include "Runtime/Camera/LODGroupManager.h"

namespace
{
// One entry with levels switching at 10, 20 and 40 units (world size S over height).
LODGroupManager::Entry MakeEntry(float fadeDistance = 0.0f)
{
    LODGroupManager::Entry entry;
    entry.worldReferencePoint = Vector3f(0.0f, 0.0f, 0.0f);
    entry.lodCount = 3;
    entry.distances[0] = 10.0f;
    entry.distances[1] = 20.0f;
    entry.distances[2] = 40.0f;
    // The last level's switching distance, squared: beyond 40 units, or 1600, nothing is drawn.
    entry.cullDistanceSqr = 40.0f * 40.0f;
    entry.fadeDistance = fadeDistance;
    return entry;
}
}

TEST(LODGroupManagerTest, PerspectiveChoosesTheFirstLevelWhoseDistanceIsNotReached)
{
    struct Case
    {
        float distance;
        int maximumLOD;
        uint32_t mask;
        float fade;
    };
    // At distance 5 level 0 would be chosen, since 5 is below 10; with maximum level 1 the choice
    // starts at the second level, giving mask 0b010.
    const Case cases[] = {
        {5.0f, 0, 0b001, 1.0f},  {15.0f, 0, 0b010, 1.0f},
        {39.0f, 0, 0b100, 1.0f}, {41.0f, 0, 0, 0.0f}, // beyond the last level: culled
        {5.0f, 1, 0b010, 1.0f},                       // maximum level 1 never draws level 0
        {25.0f, 2, 0b100, 1.0f}, {45.0f, 2, 0, 0.0f},
    };
    const LODGroupManager::Entry entry = MakeEntry();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.distance);
        // Start values that no case expects, so the call must write both results, even for a
        // culled entry.
        uint32_t mask = 99;
        float fade = -1.0f;
        // The reference point is the origin and the scale is 1, so z is itself the distance
        // compared with 10, 20 and 40.
        CalculateLODMaskPerspective(entry, c.maximumLOD, 1u << c.maximumLOD, 1.0f, Vector3f(0.0f, 0.0f, c.distance), mask, fade);
        EXPECT_EQ(mask, c.mask);
        EXPECT_FLOAT_EQ(fade, c.fade);
    }
}

TEST(LODGroupManagerTest, AFadeBandBlendsTwoAdjacentLevels)
{
    const LODGroupManager::Entry entry = MakeEntry(4.0f);
    uint32_t mask = 0;
    float fade = 0.0f;
    // The band covers the last 4 units before a switch. At 9 the fade is (10 - 9) / 4 = 0.25, and
    // levels 0 and 1 are both drawn.
    CalculateLODMaskPerspective(entry, 0, 1u, 1.0f, Vector3f(0.0f, 9.0f, 0.0f), mask, fade);
    EXPECT_EQ(mask, 0b011u);
    EXPECT_FLOAT_EQ(fade, 0.25f);
    // Here 5 units remain before the switch, more than the band's 4, so level 0 is drawn alone.
    CalculateLODMaskPerspective(entry, 0, 1u, 1.0f, Vector3f(0.0f, 5.0f, 0.0f), mask, fade);
    EXPECT_EQ(mask, 0b001u);
    EXPECT_FLOAT_EQ(fade, 1.0f);
    // The orthographic form takes the distance value directly: (20 - 18) / 4 = 0.5 between levels
    // 1 and 2.
    CalculateLODMaskOrthographic(entry, 0, 1u, 18.0f, mask, fade);
    EXPECT_EQ(mask, 0b110u);
    EXPECT_FLOAT_EQ(fade, 0.5f);
}

// Distance 1000 would be culled and 0.5 would choose level 0, yet both give the forced level 2
// with no fade.
TEST(LODGroupManagerTest, AForcedMaskWinsAtAnyDistance)
{
    LODGroupManager::Entry entry = MakeEntry(4.0f);
    entry.forceLODMask = 0b100;
    uint32_t mask = 0;
    float fade = 0.0f;
    CalculateLODMaskPerspective(entry, 0, 1u, 1.0f, Vector3f(0.0f, 0.0f, 1000.0f), mask, fade);
    EXPECT_EQ(mask, 0b100u);
    EXPECT_FLOAT_EQ(fade, 1.0f);
    CalculateLODMaskOrthographic(entry, 0, 1u, 0.5f, mask, fade);
    EXPECT_EQ(mask, 0b100u);
    EXPECT_FLOAT_EQ(fade, 1.0f);
}
