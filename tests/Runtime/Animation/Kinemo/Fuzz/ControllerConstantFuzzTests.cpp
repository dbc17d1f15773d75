// A bounded, seeded run of the controller constant fuzz entry in every build:
// blocks the builders made, each accepted whole, then with bytes overwritten,
// cut short and inserted.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include "Runtime/Animation/Kinemo/ConstantCheck.h"
#include "Runtime/Animation/Kinemo/Xform.h"
#include "tests/Runtime/Animation/Kinemo/Fuzz/ControllerConstantFuzz.h"
#include "tests/Support/SeededMutations.h"

TEST(ControllerConstantFuzz, SeedsAreAcceptedAndMutationsStayInBounds)
{
    const std::vector<std::vector<uint8_t>> seeds = ControllerConstantFuzzSeeds();
    ASSERT_EQ(seeds.size(), 2u);
    std::mt19937 random(20260311u);
    for (const std::vector<uint8_t>& seed : seeds)
    {
        std::vector<kinemo::float4> block(seed.size() / sizeof(kinemo::float4) + 1);
        std::memcpy(static_cast<void*>(block.data()), seed.data(), seed.size());
        std::string error;
        EXPECT_NE(kinemo::CheckControllerConstantBlob(block.data(), seed.size(), error), nullptr) << error;
        FuzzControllerConstantOneInput(seed.data(), seed.size());
        for (int run = 0; run < 2000; ++run)
        {
            const std::vector<uint8_t> input = MutateSeed(seed, random);
            FuzzControllerConstantOneInput(input.data(), input.size());
        }
    }
}
