// A bounded, seeded run of the binary-read fuzz entry in every build: valid
// objects, then the same bytes cut short, flipped and with counts made large.
#include <gtest/gtest.h>

#include <random>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "tests/Runtime/Serialization/Transfer/BinaryReadFuzz.h"
#include "tests/Runtime/Serialization/Transfer/SampleObjects.h"

// Serialises one filled object, then for 20000 rounds puts two random control bytes in front,
// makes one to four random edits and passes the result to the fuzz entry. No values are asserted:
// a round fails by crashing. The fixed generator seed makes the sequence of inputs repeat from run
// to run.
TEST(BinaryReadFuzz, SeededMutationsOfValidObjectsStayInBounds)
{
    FuzzBinaryReadInitialize();
    SampleObject object(kMemBaseObject, kCreateObjectDefault);
    object.m_Int = 3;
    object.m_Name = "seed";
    object.m_Values = {1, 2, 3, 4};
    object.m_Names = {"a", "bb", "ccc"};
    object.m_Blob = {9, 8, 7, 6, 5};
    std::vector<uint8_t> seed;
    SerializeObjectToBytes(object, seed, 0);

    std::mt19937 random(20240611u);
    for (int run = 0; run < 20000; ++run)
    {
        std::vector<uint8_t> input(seed);
        input.insert(input.begin(), {static_cast<uint8_t>(random()), static_cast<uint8_t>(random())});
        int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e)
        {
            size_t at = random() % input.size();
            switch (random() % 4)
            {
            case 0:
                input[at] = static_cast<uint8_t>(random());
                break;
            case 1:
                // Keeps at least one byte, so the remainder above never divides by zero. If a
                // single byte is left, the entry returns at once.
                input.resize(at + 1);
                break;
            case 2:
                // In the top byte of a little-endian count this makes the count at least
                // 0xFF000000.
                input[at] = 0xFF;
                break;
            default:
                input.insert(input.begin() + static_cast<long>(at), static_cast<uint8_t>(random()));
                break;
            }
        }
        FuzzBinaryReadOneInput(input.data(), input.size());
    }
    // Removes the silent hook so that it doesn't outlast this test.
    SetConsolePrintHook(nullptr);
}
