// A bounded, seeded run of hostile terrain assets in every build: a real asset
// written by the engine, then cut short, flipped and with counts made large,
// read as a loaded asset is and then sampled, written and walked; and the
// libFuzzer entry's two forms of input.
#include <gtest/gtest.h>
#include <random>
#include "tests/Runtime/Terrain/Fuzz/TerrainDataFuzz.h"
#include "tests/Support/EngineOnce.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SeededMutations.h"

TEST(TerrainDataFuzz, SeededMutationsOfALoadedAssetStayInBounds)
{
    ASSERT_TRUE(InitializeEngineOnce(EngineOptions()));
    LogCapture quiet;
    const std::vector<uint8_t> seed = TerrainDataFuzzSeed();
    EXPECT_TRUE(LoadAndUseTerrainData(seed));
    std::mt19937 random(20261228u);
    for (int run = 0; run < 600; ++run)
    {
        EXPECT_TRUE(LoadAndUseTerrainData(MutateSeed(seed, random)));
        quiet.Clear();
    }
}

TEST(TerrainDataFuzz, TheEntryTakesRawBytesAndPatchesOfTheSeed)
{
    ASSERT_TRUE(InitializeEngineOnce(EngineOptions()));
    LogCapture quiet;
    const uint8_t raw[] = {0, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3};
    FuzzTerrainDataOneInput(raw, sizeof(raw));
    // Patches at offsets 4 and 300, then a cut at 200 bytes.
    const uint8_t patches[] = {1, 4, 0, 0xFF, 44, 1, 0x80, 200, 0};
    FuzzTerrainDataOneInput(patches, sizeof(patches));
    FuzzTerrainDataOneInput(patches, 1);
}
