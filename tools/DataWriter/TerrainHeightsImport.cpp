// The writer's terrain module: a terrain statement's heights into the heightmap.
#include "tools/DataWriter/TerrainHeightsImport.h"

#include <cmath>
#include <cstdint>
#include <vector>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
// The file's size gives the resolution, which must be one the heightmap takes as it is.
bool ImportHeights(Object& terrainData, const std::string& contents, std::string& why)
{
    const size_t count = contents.size() / 2;
    // Rounds to the nearest whole side and lets the check below multiply it back. 2178 bytes are
    // 1089 samples, side 33, and 33 * 33 fits; 1000 samples round to 32, and 1024 is not 1000.
    const int side = int(std::lround(std::sqrt(double(count))));
    if (contents.size() % 2 != 0 || size_t(side) * size_t(side) != count || Heightmap::GetAdjustedSize(side) != side)
    {
        why = FormatString("%zu bytes are no square of int16 heights with a side of 33, 65, ... 4097", contents.size());
        return false;
    }
    std::vector<float> heights(count);
    for (size_t i = 0; i < count; ++i)
    {
        // The low byte comes first. The uint8_t casts keep a char above 127 from spreading its
        // sign into the other byte: 0x34 0x12 gives 4660. A high byte of 0x80 or more comes out
        // negative and is refused next.
        const int16_t value = int16_t(uint16_t(uint8_t(contents[2 * i])) | uint16_t(uint8_t(contents[2 * i + 1])) << 8);
        if (value < 0 || value > Heightmap::kMaxHeight)
        {
            why = FormatString("height %d of sample (%zu, %zu) is outside 0 to %d", int(value), i % size_t(side),
                               i / size_t(side), Heightmap::kMaxHeight);
            return false;
        }
        // SetHeights is given fractions of the full height: 0 stays 0 and kMaxHeight becomes 1.
        heights[i] = float(value) / float(Heightmap::kMaxHeight);
    }
    Heightmap& heightmap = static_cast<TerrainData&>(terrainData).GetHeightmap();
    // Set before the samples, which cover the whole side by side square.
    heightmap.SetResolution(side);
    if (!heightmap.SetHeights(0, 0, side, side, heights.data(), false))
    {
        why = "the heightmap refused the samples";
        return false;
    }
    return true;
}

void InitializeTerrainHeightsImport() { TerrainHeightsImportSlot().Fill({.importHeights = &ImportHeights}); }

// Takes the function pointer out again when the module is cleaned up.
void CleanupTerrainHeightsImport() { TerrainHeightsImportSlot().Clear(); }

const char* const kDependencies[] = {"terrain"};
const HookSlotAccessor kFilledHooks[] = {&FilledHook<&TerrainHeightsImportSlot>};

const ModuleDescription kDataWriterTerrainModule = {
    .name = "datawriterterrain",
    .dependencies = kDependencies,
    .initialize = &InitializeTerrainHeightsImport,
    .cleanup = &CleanupTerrainHeightsImport,
    .filledHooks = kFilledHooks,
};
}

NORVA_REGISTER_MODULE(NorvaDataWriterTerrain, kDataWriterTerrainModule)
