// A TerrainData's stored form under arbitrary bytes: a real asset written by
// the engine, read back as a loaded asset is, then sampled, written, its trees
// partitioned and its detail patches built.
#include "tests/Runtime/Terrain/Fuzz/TerrainDataFuzz.h"

#include <cstdlib>
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeBinaryTree.h"
#include "tests/Support/BytePatches.h"
#include "tests/Support/EngineOnce.h"
#include "tests/Support/SilentLog.h"

namespace
{
// Builds the stored bytes of a small terrain asset and drives a fresh terrain object through
// loading, use and writing with either those bytes patched or raw input. The engine must be
// started before the seed is built or an input is run, because both produce engine objects. An
// input turns into bytes, the bytes into an object, and the object is used and destroyed within
// one call. The seed is the one thing kept between inputs. A false result ends the process, which
// is how the fuzzer learns of a failure.
constexpr int kLargestQuickMap = 256;

TerrainData* NewTerrainData()
{
    return static_cast<TerrainData*>(ProduceObject(kClassTerrainData, 0, kMemBaseObject, kCreateObjectDefault));
}
}

void FuzzTerrainDataInitialize()
{
    // Without a running engine no terrain object can be produced, so a failed start ends the
    // process instead of letting inputs run.
    if (!InitializeEngineOnce(EngineOptions()))
        std::abort();
    SilenceEngineLog();
}

std::vector<uint8_t> TerrainDataFuzzSeed()
{
    TerrainData* data = NewTerrainData();
    data->GetHeightmap().SetResolution(33);
    data->GetHeightmap().SetSize(Vector3f(40.0f, 8.0f, 40.0f));
    std::vector<float> heights(33 * 33);
    // Each row is the same ramp along x: column 0 gets 0, column 16 gets 0.5 and column 32 gets 1,
    // so the full height range is stored.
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
    data->GetTreeDatabase().GetInstances()[1].position = Vector3f(0.25f, 0.0f, 0.75f);
    DetailDatabase& details = data->GetDetailDatabase();
    details.GetDetailPrototypesForEdit().resize(2);
    details.SetDetailResolution(16, 8);
    const int counts[4] = {1, 3, 0, 2};
    details.SetLayers(6, 6, 2, 2, 1, counts);
    details.SetLayers(0, 0, 2, 2, 0, counts);
    std::vector<uint8_t> bytes;
    SerializeObjectToBytes(*data, bytes, 0);
    // The bytes are a separate copy by now, so the object can go before they are returned.
    DestroyObjectHighLevel(data, true);
    return bytes;
}

bool LoadAndUseTerrainData(const std::vector<uint8_t>& bytes)
{
    TerrainData* data = NewTerrainData();
    DeserializeObjectFromBytes(*data, bytes, 0);
    // Maps up to the format's 2048 texels a side are well-formed, and build
    // their base map for as long as such an asset takes: the fuzz run leaves
    // the large ones out to keep its inputs quick.
    const SplatDatabase& stored = data->GetSplatDatabase();
    // The check must come before the awake call, which is where the base map gets built. A side of
    // exactly 256 still runs. The early return is true because a skipped map is no failure, and
    // false would abort the run.
    if (stored.GetBaseMapResolution() > kLargestQuickMap || stored.GetAlphamapResolution() > kLargestQuickMap)
    {
        DestroyObjectHighLevel(data, true);
        return true;
    }
    data->AwakeFromLoad(kDefaultAwakeFromLoad);
    data->CheckConsistency();
    Heightmap& map = data->GetHeightmap();
    const bool consistent = map.HasConsistentSizes();
    if (consistent)
    {
        for (float u : {0.0f, 0.37f, 1.0f})
        {
            (void)map.GetInterpolatedHeight(u, 1.0f - u);
            (void)map.GetInterpolatedNormal(u, u);
        }
        const float half = 0.5f;
        // The delayed write leaves its patches pending, so the recompute that follows has real
        // work to do before the bounds are read.
        map.SetHeights(1, 1, 1, 1, &half, true);
        std::vector<int> recomputed;
        map.RecomputeInvalidPatches(recomputed);
        (void)map.GetPatchBounds(0, 0, map.GetLevels());
    }
    SplatDatabase& splats = data->GetSplatDatabase();
    const int layers = splats.GetLayerCount();
    if (layers > 0)
    {
        // A 2 x 2 block has four texels with one weight per layer, so two layers need eight
        // floats.
        std::vector<float> weights(size_t(layers) * 4);
        splats.GetAlphamaps(0, 0, 2, 2, weights.data());
    }
    // Validated trees partition into leaves and walk back out.
    TreeDatabase& trees = data->GetTreeDatabase();
    if (!trees.GetInstances().empty())
    {
        std::unique_ptr<TreeBinaryTree> partition = TreeBinaryTree::Build(trees, Vector3f(0.0f, 0.0f, 0.0f), map.GetSize(), 500);
        trees.RecalculateTreePositions();
    }
    DetailDatabase& details = data->GetDetailDatabase();
    if (details.GetPatchCount() > 0)
    {
        // The extra element gives the buffer real storage even when the asset has no detail
        // prototypes.
        std::vector<int> supported(details.GetDetailPrototypes().size() + 1);
        (void)details.GetSupportedLayers(0, 0, 16, 16, supported.data());
        details.SetupPrototypeMeshes();
        // A mode may yield no mesh for the patch. One that is returned belongs to this loop, which
        // destroys it.
        for (int mode = 0; mode < 3; ++mode)
            if (Mesh* mesh = details.CreatePatchMesh(0, 0, Vector3f(40.0f, 8.0f, 40.0f), mode, 1.0f))
                DestroyObject(mesh);
    }
    // The written bytes are not compared with the input; this step only exercises writing an
    // object that came from arbitrary data.
    std::vector<uint8_t> written;
    SerializeObjectToBytes(*data, written, 0);
    DestroyObjectHighLevel(data, true);
    // The flag was taken right after the load, before the height write above, and is a local copy
    // that outlives the destroyed object.
    return consistent;
}

void FuzzTerrainDataOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return;
    // Built on the first input that is not empty and reused afterwards, so later inputs patch
    // identical bytes.
    static const std::vector<uint8_t> seed = TerrainDataFuzzSeed();
    // Only the lowest bit of the first byte counts: {2, 7, 9} loads the bytes 7 and 9, while {3,
    // 7, 9} uses them to patch the seed. A single even byte loads an empty form.
    const std::vector<uint8_t> bytes =
        (data[0] & 1) != 0 ? PatchedBytes(seed, data + 1, size - 1) : std::vector<uint8_t>(data + 1, data + size);
    if (!LoadAndUseTerrainData(bytes))
        std::abort();
}
