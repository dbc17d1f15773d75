// A bounded, seeded run of the light probes fuzz entry in every build: the
// reference set written by the engine, then cut short, flipped and with counts made large.
#include <gtest/gtest.h>

#include <random>
#include "Runtime/Core/Logging/LogAssert.h"
#include "tests/Runtime/Camera/LightProbesFuzz.h"
#include "tests/Support/SeededMutations.h"

TEST(LightProbesFuzz, SeededMutationsStayInBounds)
{
    FuzzLightProbesInitialize();
    std::mt19937 random(20261218u);
    for (const std::vector<uint8_t>& seed : LightProbesFuzzSeeds())
    {
        FuzzLightProbesOneInput(seed.data(), seed.size());
        for (int run = 0; run < 2000; ++run)
        {
            const std::vector<uint8_t> input = MutateSeed(seed, random);
            FuzzLightProbesOneInput(input.data(), input.size());
        }
    }
    SetConsolePrintHook(nullptr);
    SetLogPreprocessCallback(nullptr);
}
