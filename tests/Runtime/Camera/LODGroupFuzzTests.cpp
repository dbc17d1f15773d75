// A bounded, seeded run of the LOD group fuzz entry in every build: objects of a
// real scene written by the engine, then cut short, flipped and with counts made large.
#include <gtest/gtest.h>

#include <random>
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "tests/Runtime/Camera/LODGroupFuzz.h"
#include "tests/Support/SeededMutations.h"

TEST(LODGroupFuzz, SeededMutationsStayInBounds)
{
    FuzzLODGroupInitialize();
    const size_t entries = GetLODGroupManager().GetEntryCount();
    std::mt19937 random(20261217u);
    for (const std::vector<uint8_t>& seed : LODGroupFuzzSeeds())
    {
        FuzzLODGroupOneInput(seed.data(), seed.size());
        for (int run = 0; run < 1500; ++run)
        {
            const std::vector<uint8_t> input = MutateSeed(seed, random, 1);
            FuzzLODGroupOneInput(input.data(), input.size());
        }
    }
    // Every group read and destroyed left the manager as it found it.
    EXPECT_EQ(GetLODGroupManager().GetEntryCount(), entries);
    FuzzLODGroupShutdown();
    SetConsolePrintHook(nullptr);
    SetLogPreprocessCallback(nullptr);
}
