// A bounded, seeded run of the input manager fuzz entry in every build: the
// default axis list written by the engine, then cut short, flipped and with
// counts and string lengths made large.
#include <gtest/gtest.h>

#include <random>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "tests/Runtime/Input/InputManagerFuzz.h"
#include "tests/Runtime/Input/InputTestEnvironment.h"
#include "tests/Support/SeededMutations.h"

TEST(InputManagerFuzz, SeededMutationsOfTheDefaultAxesStayInBounds)
{
    FuzzInputManagerInitialize();
    SteppedInputClock clock;
    std::vector<uint8_t> seed;
    SerializeObjectToBytes(MakeInputManager(clock), seed, 0);
    DestroyInputManager();

    std::mt19937 random(20261216u);
    for (int run = 0; run < 3000; ++run)
    {
        const std::vector<uint8_t> input = MutateSeed(seed, random);
        FuzzInputManagerOneInput(input.data(), input.size());
    }
    SetConsolePrintHook(nullptr);
    SetLogPreprocessCallback(nullptr);
}
