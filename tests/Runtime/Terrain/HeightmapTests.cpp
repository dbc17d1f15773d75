// Heightmaps: the resolution a request gets, sizing a map that has none, the
// stored form of a height, writes outside the map, the patches a delayed write
// leaves pending and the physics sample word.
#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Terrain/TerrainData.h"
#include "tests/Support/EngineOnce.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Checks a heightmap through the terrain object that owns it, by changing it with public calls and
// comparing samples, scale and patch data with values worked out by hand. The engine is started
// once for the suite, while each test gets its own terrain object, so no heights or pending
// patches pass from one test to another. Within a test the cases share one map, so a case either
// overwrites what it reads or resizes the map first. Writes come in two kinds: immediate ones
// leave patch data current, and delayed ones need a recompute call afterwards.
class HeightmapTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(InitializeEngineOnce(EngineOptions())); }
    void SetUp() override
    {
        m_Data = static_cast<TerrainData*>(ProduceObject(kClassTerrainData, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(m_Data, nullptr);
    }
    void TearDown() override { DestroyObjectHighLevel(m_Data, true); }
    Heightmap& Map() { return m_Data->GetHeightmap(); }

    TerrainData* m_Data = nullptr;
};

TEST_F(HeightmapTest, ARequestedResolutionBecomesSixteenTimesAPowerOfTwoPlusOne)
{
    // Requests round up, not to the nearest size: 289 is closer to 257 = 16 x 16 + 1 but becomes
    // 513 = 16 x 32 + 1. Zero and negative requests end at the smallest size, 33, and oversized
    // ones at 4097 = 16 x 256 + 1.
    const struct
    {
        int requested, expected;
    } cases[] = {{0, 33}, {-5, 33}, {33, 33}, {51, 65}, {289, 513}, {513, 513}, {4097, 4097}, {100000, 4097}};
    for (const auto& c : cases)
    {
        Map().SetResolution(c.requested);
        EXPECT_EQ(Map().GetWidth(), c.expected) << c.requested;
        EXPECT_EQ(Map().GetHeight(), c.expected) << c.requested;
        EXPECT_EQ(Map().GetSamples().size(), size_t(c.expected) * size_t(c.expected)) << c.requested;
        EXPECT_TRUE(Map().HasConsistentSizes()) << c.requested;
    }
}

// The fixture's asset was made natively and never given a resolution.
TEST_F(HeightmapTest, SizingAMapThatWasNeverResizedGivesTheDefaultMapQuietly)
{
    LogCapture log;
    Map().SetSize(Vector3f(100.0f, 30.0f, 80.0f));
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_TRUE(Map().HasConsistentSizes());
    EXPECT_EQ(Map().GetWidth(), 33);
    // Scale is the distance between samples, and 33 samples have 32 gaps: 100 / 32 = 3.125 and 80
    // / 32 = 2.5. Both are exact in a float, so the comparisons need no tolerance.
    EXPECT_EQ(Map().GetScale().x, 100.0f / 32.0f);
    EXPECT_EQ(Map().GetScale().z, 80.0f / 32.0f);
    const Vector3f size = Map().GetSize();
    EXPECT_EQ(size.x, 100.0f);
    EXPECT_EQ(size.y, 30.0f);
    EXPECT_EQ(size.z, 80.0f);
    EXPECT_EQ(Map().GetInterpolatedHeight(0.5f, 0.5f), 0.0f);
}

TEST_F(HeightmapTest, NormalizedHeightsStoreRoundedToTheNearestStep)
{
    Map().SetResolution(33);
    // A height is clamped to 0..1 and scaled by 32766, so 0.5 gives 16383 and 2.0 gives 32766. The
    // last case is one step: its product may land just under 1 in float arithmetic, where
    // truncation would store 0.
    const struct
    {
        float height;
        int stored;
    } cases[] = {{0.5f, 16383}, {0.0f, 0}, {1.0f, 32766}, {2.0f, 32766}, {-1.0f, 0}, {1.0f / 32766.0f, 1}};
    for (const auto& c : cases)
    {
        // The two coordinates differ, so a write that swapped x and y would leave the sample read
        // back here unchanged.
        ASSERT_TRUE(Map().SetHeights(3, 4, 1, 1, &c.height, false));
        EXPECT_EQ(Map().GetRawHeight(3, 4), c.stored) << c.height;
    }
}

TEST_F(HeightmapTest, AWriteReachingOutsideTheMapChangesNothing)
{
    Map().SetResolution(33);
    const std::vector<float> ones(25, 1.0f);
    // Valid indices run from 0 to 32. The first case covers columns 30 to 34, so part of it lies
    // inside the map, and the last has a negative width.
    const struct
    {
        int x, y, width, height;
    } cases[] = {{30, 0, 5, 5}, {0, 30, 5, 5}, {-1, 0, 5, 5}, {0, -1, 5, 5}, {0, 0, -1, 5}};
    for (const auto& c : cases)
    {
        // A new capture per case makes each refused write log its own message, not pass on an
        // earlier one.
        LogCapture log;
        EXPECT_FALSE(Map().SetHeights(c.x, c.y, c.width, c.height, ones.data(), false));
        EXPECT_TRUE(log.Contains("out-of-bounds")) << c.x << "," << c.y;
    }
    // The whole write is refused, including samples that would have fitted: the map still holds
    // only the zeros it was given on resizing.
    const auto& samples = Map().GetSamples();
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](int16_t h) { return h == 0; }));
}

TEST_F(HeightmapTest, ADelayedWriteListsExactlyTheTouchedPatchesOnce)
{
    // 65 x 65: four by four patches, two by two, the root.
    const struct
    {
        // Neighbouring patches share their border samples: at level 0 patch 0 spans samples 0 to
        // 16 and patch 1 spans 16 to 32. Sample (16, 16) therefore touches four patches, and a run
        // of 17 from 0 reaches patch 1 while a run of 16 does not. Level 1 patches span 32 gaps,
        // so (64, 33) falls in (1, 1) there.
        int x, y, width, height;
        std::vector<std::array<int, 3>> patches; // x, y, level
    } cases[] = {
        {20, 20, 1, 1, {{1, 1, 0}, {0, 0, 1}, {0, 0, 2}}},
        {16, 16, 1, 1, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {0, 0, 2}}},
        {0, 0, 17, 1, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 2}}},
        {0, 0, 16, 1, {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}}},
        {64, 33, 1, 1, {{3, 2, 0}, {1, 1, 1}, {0, 0, 2}}},
    };
    for (const auto& c : cases)
    {
        // Resizing again gives each case a map with nothing pending, which the assertion below
        // confirms before the write.
        Map().SetResolution(65);
        std::vector<int> recomputed;
        Map().RecomputeInvalidPatches(recomputed);
        ASSERT_TRUE(recomputed.empty());
        const std::vector<float> heights(size_t(c.width) * size_t(c.height), 0.25f);
        ASSERT_TRUE(Map().SetHeights(c.x, c.y, c.width, c.height, heights.data(), true));
        std::vector<int> expected;
        for (const auto& patch : c.patches)
            expected.push_back(Map().GetPatchIndex(patch[0], patch[1], patch[2]));
        // The order of the list is not part of the check, so both sides are sorted. Comparing
        // vectors instead of sets still catches a patch listed twice.
        std::sort(expected.begin(), expected.end());
        Map().RecomputeInvalidPatches(recomputed);
        std::sort(recomputed.begin(), recomputed.end());
        EXPECT_EQ(recomputed, expected) << c.x << "," << c.y;
        // The vector still holds the previous list, so an empty result shows both that nothing is
        // pending and that the call discards old contents.
        Map().RecomputeInvalidPatches(recomputed);
        EXPECT_TRUE(recomputed.empty()) << c.x << "," << c.y;
    }
}

TEST_F(HeightmapTest, APatchRangeAndErrorFollowItsSamples)
{
    Map().SetResolution(65);
    Map().SetSize(Vector3f(64.0f, 10.0f, 64.0f));
    // A single raised odd sample: invisible at level 1, so the error there is its height.
    const float one = 1.0f;
    // Level 1 uses every second sample and skips 17, so its surface stays at 0 where the real
    // height is 1 x 10 = 10. Patch ranges are normalized heights, while the error is in the
    // terrain's own units. Patch (1, 1) of level 1 starts at sample 32 and is unaffected.
    ASSERT_TRUE(Map().SetHeights(17, 17, 1, 1, &one, false));
    EXPECT_FLOAT_EQ(Map().GetPatchMaxHeight(Map().GetPatchIndex(1, 1, 0)), 1.0f);
    EXPECT_FLOAT_EQ(Map().GetPatchMinHeight(Map().GetPatchIndex(1, 1, 0)), 0.0f);
    EXPECT_FLOAT_EQ(Map().GetMaximumHeightError(1, 1, 0), 0.0f);
    EXPECT_NEAR(Map().GetMaximumHeightError(0, 0, 1), 10.0f, 1e-4f);
    EXPECT_FLOAT_EQ(Map().GetMaximumHeightError(1, 1, 1), 0.0f);
}

TEST_F(HeightmapTest, ASampleWordCarriesTheMaterialInBothBytesAndTheTessellationBit)
{
    // The low 16 bits hold the height and bit 23 is set in each word. Material 3 appears as 0x03
    // in the top byte and as 0x80 | 0x03 = 0x83 in the next. Material 128 does not fit in seven
    // bits and comes out as 0.
    const struct
    {
        int height, material;
        uint32_t word;
    } cases[] = {{100, 3, 0x03830064u}, {0, 0, 0x00800000u}, {32766, 127, 0x7FFF7FFEu}, {5, 128, 0x00800005u}};
    for (const auto& c : cases)
        EXPECT_EQ(Heightmap::EncodeSample(c.height, c.material), c.word) << c.height << "," << c.material;
}
}
