// The terrain asset's stored form: written, read into a fresh asset and
// written again it is byte for byte the same, with its heights, layers and
// trees; an asset whose heights or detail patches disagree with its
// resolution or kinds loses them, with its name in the error.
#include <cstring>
#include <gtest/gtest.h>
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "Runtime/Terrain/TerrainData.h"
#include "tests/Support/EngineOnce.h"
#include "tests/Support/LogCapture.h"

namespace
{
TerrainData* NewTerrainData()
{
    return static_cast<TerrainData*>(ProduceObject(kClassTerrainData, 0, kMemBaseObject, kCreateObjectDefault));
}

TEST(TerrainData, WriteReadWriteIsByteIdentical)
{
    ASSERT_TRUE(InitializeEngineOnce(EngineOptions()));
    LogCapture quiet; // the layers have no texture
    TerrainData* source = NewTerrainData();
    Heightmap& map = source->GetHeightmap();
    map.SetResolution(65);
    map.SetSize(Vector3f(100.0f, 30.0f, 80.0f));
    std::vector<float> heights(65 * 65);
    for (size_t i = 0; i < heights.size(); ++i)
        heights[i] = float((i * 7919) % 1000) / 1000.0f;
    ASSERT_TRUE(map.SetHeights(0, 0, 65, 65, heights.data(), false));
    source->GetSplatDatabase().SetAlphamapResolution(32);
    source->GetSplatDatabase().SetSplatPrototypes(std::vector<SplatPrototype>(5));
    source->GetTreeDatabase().GetTreePrototypes().resize(2);
    TreeInstance tree;
    tree.position = Vector3f(0.25f, 0.5f, 0.75f);
    tree.index = 1;
    source->GetTreeDatabase().GetInstances().assign(3, tree);

    std::vector<uint8_t> first, second;
    SerializeObjectToBytes(*source, first, 0);
    TerrainData* copy = NewTerrainData();
    DeserializeObjectFromBytes(*copy, first, 0);
    copy->AwakeFromLoad(kDefaultAwakeFromLoad);
    SerializeObjectToBytes(*copy, second, 0);
    EXPECT_EQ(first, second);
    EXPECT_EQ(copy->GetHeightmap().GetWidth(), 65);
    EXPECT_EQ(copy->GetHeightmap().GetSamples(), map.GetSamples());
    EXPECT_EQ(copy->GetSplatDatabase().GetLayerCount(), 5);
    EXPECT_EQ(copy->GetSplatDatabase().GetAlphaTextureCount(), 2);
    EXPECT_EQ(copy->GetTreeDatabase().GetInstances().size(), 3u);
    DestroyObjectHighLevel(copy, true);
    DestroyObjectHighLevel(source, true);
}

// The stored form of a 65 x 65 asset named "Hills" whose heights array is one
// sample short of its resolution.
std::vector<uint8_t> HillsWithShortHeights()
{
    TerrainData* source = NewTerrainData();
    source->SetName("Hills");
    source->GetHeightmap().SetResolution(65);
    std::vector<uint8_t> bytes;
    SerializeObjectToBytes(*source, bytes, 0);
    DestroyObjectHighLevel(source, true);
    // The heights array: its count, then 4225 samples and two bytes to the next word.
    const int32_t count = 65 * 65;
    size_t at = 0;
    while (at + 4 <= bytes.size() && std::memcmp(&bytes[at], &count, 4) != 0)
        ++at;
    EXPECT_LT(at + 4, bytes.size());
    if (at + 4 >= bytes.size())
        return {};
    const int32_t shorter = count - 1;
    std::memcpy(&bytes[at], &shorter, 4);
    const size_t end = at + 4 + size_t(shorter) * 2;
    bytes.erase(bytes.begin() + std::ptrdiff_t(end), bytes.begin() + std::ptrdiff_t(end + 4));
    return bytes;
}

// Repaired when it is awakened, or earlier when it is sized first.
TEST(TerrainData, AnAssetWhoseHeightsDisagreeWithItsResolutionGetsTheDefaultMap)
{
    ASSERT_TRUE(InitializeEngineOnce(EngineOptions()));
    const std::vector<uint8_t> bytes = HillsWithShortHeights();
    ASSERT_FALSE(bytes.empty());
    for (const bool sizedBeforeAwake : {false, true})
    {
        TerrainData* loaded = NewTerrainData();
        LogCapture log;
        DeserializeObjectFromBytes(*loaded, bytes, 0);
        if (sizedBeforeAwake)
            loaded->GetHeightmap().SetSize(Vector3f(64.0f, 10.0f, 32.0f));
        loaded->AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_TRUE(log.Contains("'Hills'")) << sizedBeforeAwake;
        EXPECT_EQ(log.Count(), 1u) << sizedBeforeAwake;
        const Heightmap& map = loaded->GetHeightmap();
        EXPECT_EQ(map.GetWidth(), 33);
        EXPECT_EQ(map.GetSamples().size(), 33u * 33u);
        EXPECT_TRUE(map.HasConsistentSizes());
        if (sizedBeforeAwake)
        {
            EXPECT_EQ(map.GetSize().x, 64.0f);
            EXPECT_EQ(map.GetSize().z, 32.0f);
        }
        DestroyObjectHighLevel(loaded, true);
    }
}

// Read before the load's repair, a detail grid out of range or at odds with
// its patches has resolution 0 (what the repair leaves), never an overflowed
// product; a sound grid keeps count times size.
TEST(TerrainData, TheDetailResolutionOfAnUnrepairedGridIsWhatTheRepairLeaves)
{
    ASSERT_TRUE(InitializeEngineOnce(EngineOptions()));
    TerrainData* source = NewTerrainData();
    source->GetDetailDatabase().SetDetailResolution(30, 10);
    ASSERT_EQ(source->GetDetailDatabase().GetPatchCount(), 3);
    std::vector<uint8_t> stored;
    SerializeObjectToBytes(*source, stored, 0);
    DestroyObjectHighLevel(source, true);
    // The patch count and patch size are stored side by side.
    const int32_t grid[2] = {3, 10};
    size_t at = 0;
    while (at + 8 <= stored.size() && std::memcmp(&stored[at], grid, 8) != 0)
        ++at;
    ASSERT_LT(at + 8, stored.size());

    const struct
    {
        int32_t count, samples;
        int resolution;
    } cases[] = {{3, 10, 30}, {50000, 50000, 0}, {46341, 1000, 0}, {-3, 10, 0}, {3, 5, 0}, {3, 1001, 0}, {4, 10, 0}};
    for (const auto& c : cases)
    {
        std::vector<uint8_t> bytes = stored;
        const int32_t values[2] = {c.count, c.samples};
        std::memcpy(&bytes[at], values, 8);
        TerrainData* loaded = NewTerrainData();
        DeserializeObjectFromBytes(*loaded, bytes, 0);
        const DetailDatabase& details = loaded->GetDetailDatabase();
        ASSERT_EQ(details.GetPatchCount(), c.count);
        EXPECT_EQ(details.GetResolution(), c.resolution) << c.count << " x " << c.samples;
        LogCapture quiet;
        loaded->AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(details.GetResolution(), c.resolution) << c.count << " x " << c.samples;
        DestroyObjectHighLevel(loaded, true);
    }
}

// Details of a kind the asset lacks, and counts short of a slot's cells, are
// refused with the asset's name and the asset keeps no details.
TEST(TerrainData, DetailPatchesOfAMissingKindOrShortCountsAreCleared)
{
    ASSERT_TRUE(InitializeEngineOnce(EngineOptions()));
    for (const bool shortCounts : {false, true})
    {
        TerrainData* source = NewTerrainData();
        source->SetName("Meadow");
        DetailDatabase& details = source->GetDetailDatabase();
        details.GetDetailPrototypesForEdit().resize(2);
        details.SetDetailResolution(16, 8);
        const int one = 1;
        ASSERT_TRUE(details.SetLayers(0, 0, 1, 1, 1, &one));
        std::vector<uint8_t> bytes;
        SerializeObjectToBytes(*source, bytes, 0);
        TerrainData* loaded = NewTerrainData();
        DeserializeObjectFromBytes(*loaded, bytes, 0);
        DetailDatabase& read = loaded->GetDetailDatabase();
        ASSERT_EQ(read.GetPatchCount(), 2);
        if (shortCounts)
        {
            const_cast<DetailPatch&>(read.GetPatches()[0]).numberOfObjects.resize(63);
        }
        else
            read.GetDetailPrototypesForEdit().resize(1);
        LogCapture log;
        loaded->AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_TRUE(log.Contains("'Meadow'")) << shortCounts;
        EXPECT_EQ(read.GetPatchCount(), 0);
        EXPECT_TRUE(read.GetPatches().empty());
        DestroyObjectHighLevel(loaded, true);
        DestroyObjectHighLevel(source, true);
    }
}
}
