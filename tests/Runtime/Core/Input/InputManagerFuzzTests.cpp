// A bounded, seeded run of the input manager fuzz entry in every build: the
// default axis list written by the engine, then cut short, flipped and with
// counts and string lengths made large.
#include <gtest/gtest.h>

#include <random>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "tests/Runtime/Core/Input/InputManagerFuzz.h"
#include "tests/Runtime/Core/Input/InputTestEnvironment.h"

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
        std::vector<uint8_t> input(seed);
        const int edits = 1 + (int)(random() % 4);
        for (int e = 0; e < edits; ++e)
        {
            const size_t at = random() % input.size();
            switch (random() % 4)
            {
            case 0: input[at] = (uint8_t)random(); break;
            case 1: input.resize(at + 1); break;
            case 2: input[at] = 0xFF; break;
            default: input.insert(input.begin() + (long)at, (uint8_t)random()); break;
            }
        }
        FuzzInputManagerOneInput(input.data(), input.size());
    }
    SetConsolePrintHook(nullptr);
    SetLogPreprocessCallback(nullptr);
}
