// The terrain asset's stored form: written, read into a fresh asset and
// written again it is byte for byte the same, with its heights, layers and
// trees.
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
}
