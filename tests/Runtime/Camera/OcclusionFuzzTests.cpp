// A bounded, seeded run of the occlusion fuzz entry in every build: the baked
// two-room tome cut short, flipped and with counts made large.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "tests/Runtime/Camera/OcclusionFuzz.h"
#include "tests/Support/SeededMutations.h"

TEST(OcclusionFuzz, SeededMutationsStayInBounds)
{
    FuzzOcclusionInitialize();
    std::ifstream file(std::string(NORVA_OCCLUSION_TOMES) + "/TwoRooms.tome", std::ios::binary);
    const std::vector<uint8_t> seed((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(seed.empty());
    FuzzOcclusionOneInput(seed.data(), seed.size());
    const int nodes = GetRendererScene().GetNodeCount();
    EXPECT_EQ(GetRendererScene().GetStaticObjectCount(), 3);
    std::mt19937 random(20261219u);
    for (int run = 0; run < 3000; ++run)
    {
        const std::vector<uint8_t> input = MutateSeed(seed, random);
        FuzzOcclusionOneInput(input.data(), input.size());
    }
    // Whatever was read, the scene holds the same renderers afterwards.
    FuzzOcclusionOneInput(seed.data(), seed.size());
    EXPECT_EQ(GetRendererScene().GetNodeCount(), nodes);
    FuzzOcclusionShutdown();
    SetConsolePrintHook(nullptr);
    SetLogPreprocessCallback(nullptr);
}
