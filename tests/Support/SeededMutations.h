// Test support: the byte edits of the bounded fuzz runs (overwrite, cut short,
// set to 0xFF, insert), one to four per input, from a seeded generator.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

// Bytes before firstEditable (a class selector, for example) stay as they are.
inline std::vector<uint8_t> MutateSeed(const std::vector<uint8_t>& seed, std::mt19937& random, size_t firstEditable = 0)
{
    std::vector<uint8_t> input(seed);
    const int edits = 1 + (int)(random() % 4);
    for (int e = 0; e < edits && input.size() > firstEditable; ++e)
    {
        const size_t at = firstEditable + random() % (input.size() - firstEditable);
        switch (random() % 4)
        {
        case 0:
            input[at] = (uint8_t)random();
            break;
        case 1:
            input.resize(at + 1);
            break;
        case 2:
            input[at] = 0xFF;
            break;
        default:
            input.insert(input.begin() + (long)at, (uint8_t)random());
            break;
        }
    }
    return input;
}
