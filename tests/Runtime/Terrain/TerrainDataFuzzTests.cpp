// A bounded, seeded run of hostile terrain assets in every build: a real asset
// written by the engine, then cut short, flipped and with counts made large,
// read as a loaded asset is and then sampled, written and walked.
#include <gtest/gtest.h>
#include <random>
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "Runtime/Terrain/TerrainData.h"
#include "tests/Support/EngineOnce.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SeededMutations.h"

namespace
{
TerrainData* NewTerrainData()
{
    return static_cast<TerrainData*>(ProduceObject(kClassTerrainData, 0, kMemBaseObject, kCreateObjectDefault));
}

std::vector<uint8_t> Seed()
{
    TerrainData* data = NewTerrainData();
    data->GetHeightmap().SetResolution(33);
    data->GetHeightmap().SetSize(Vector3f(40.0f, 8.0f, 40.0f));
    std::vector<float> heights(33 * 33);
    for (size_t i = 0; i < heights.size(); ++i)
        heights[i] = float(i % 33) / 32.0f;
    data->GetHeightmap().SetHeights(0, 0, 33, 33, heights.data(), false);
    data->GetSplatDatabase().SetAlphamapResolution(16);
    data->GetSplatDatabase().SetBaseMapResolution(16);
    data->GetSplatDatabase().SetSplatPrototypes(std::vector<SplatPrototype>(2));
    data->GetTreeDatabase().GetTreePrototypes().resize(1);
    TreeInstance tree;
    tree.position = Vector3f(0.5f, 0.0f, 0.5f);
    data->GetTreeDatabase().GetInstances().assign(2, tree);
    DetailDatabase& details = data->GetDetailDatabase();
    details.GetDetailPrototypesForEdit().resize(2);
    details.SetDetailResolution(16, 8);
    const int counts[4] = {1, 3, 0, 2};
    details.SetLayers(6, 6, 2, 2, 1, counts);
    details.SetLayers(0, 0, 2, 2, 0, counts);
    std::vector<uint8_t> bytes;
    SerializeObjectToBytes(*data, bytes, 0);
    DestroyObjectHighLevel(data, true);
    return bytes;
}

void LoadAndUse(const std::vector<uint8_t>& bytes)
{
    TerrainData* data = NewTerrainData();
    DeserializeObjectFromBytes(*data, bytes, 0);
    data->AwakeFromLoad(kDefaultAwakeFromLoad);
    data->CheckConsistency();
    Heightmap& map = data->GetHeightmap();
    ASSERT_TRUE(map.HasConsistentSizes());
    for (float u : {0.0f, 0.37f, 1.0f})
    {
        (void)map.GetInterpolatedHeight(u, 1.0f - u);
        (void)map.GetInterpolatedNormal(u, u);
    }
    const float half = 0.5f;
    map.SetHeights(1, 1, 1, 1, &half, true);
    std::vector<int> recomputed;
    map.RecomputeInvalidPatches(recomputed);
    (void)map.GetPatchBounds(0, 0, map.GetLevels());
    SplatDatabase& splats = data->GetSplatDatabase();
    const int layers = splats.GetLayerCount();
    if (layers > 0)
    {
        std::vector<float> weights(size_t(layers) * 4);
        splats.GetAlphamaps(0, 0, 2, 2, weights.data());
    }
    DetailDatabase& details = data->GetDetailDatabase();
    if (details.GetPatchCount() > 0)
    {
        std::vector<int> layers(details.GetDetailPrototypes().size() + 1);
        (void)details.GetSupportedLayers(0, 0, 16, 16, layers.data());
        details.SetupPrototypeMeshes();
        for (int mode = 0; mode < 3; ++mode)
            if (Mesh* mesh = details.CreatePatchMesh(0, 0, Vector3f(40.0f, 8.0f, 40.0f), mode, 1.0f))
                DestroyObject(mesh);
    }
    DestroyObjectHighLevel(data, true);
}

TEST(TerrainDataFuzz, SeededMutationsOfALoadedAssetStayInBounds)
{
    ASSERT_TRUE(InitializeEngineOnce(EngineOptions()));
    LogCapture quiet;
    const std::vector<uint8_t> seed = Seed();
    LoadAndUse(seed);
    std::mt19937 random(20261228u);
    for (int run = 0; run < 600; ++run)
    {
        LoadAndUse(MutateSeed(seed, random));
        quiet.Clear();
    }
}
}
