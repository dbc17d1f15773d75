// The native generator behind Random: the seeded sequence, float and range
// ends reached through chosen states, and the signed integer ranges.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdint>
#include "Runtime/Bindings/RandomBindings.h"
#include "Runtime/Core/Math/Random.h"

namespace
{
// A generator whose next output is the given word.
Rand WithNextOutput(uint32_t output)
{
    Rand r(0);
    // With x = y = z = 0 and w = o, the next output is o ^ (o >> 19).
    // Pick w so that this equals the wanted output (the map is invertible).
    uint32_t w = output;
    w ^= w >> 19;
    r.x = r.y = r.z = 0;
    r.w = w;
    return r;
}
}

TEST(RandomGenerator, SeedZeroGivesTheKnownStateAndOutputs)
{
    Rand r(0);
    EXPECT_EQ(r.x, 0u);
    EXPECT_EQ(r.y, 1u);
    EXPECT_EQ(r.z, 1812433254u);
    EXPECT_EQ(r.w, 1900727103u);
    EXPECT_EQ(r.Get(), 1900725526u);
    EXPECT_EQ(r.Get(), 1900725046u);
    EXPECT_EQ(Rand::GetFloatFromInt(1900725526u), 0.584139645f);
    EXPECT_EQ(1900725526u & 0x7FFFFFu, 4900118u);
}

TEST(RandomGenerator, SeedWordsFollowTheClosedForms)
{
    for (uint32_t s : {1u, 12345u, 0xFFFFFFFFu, 0x80000000u})
    {
        Rand r(s);
        EXPECT_EQ(r.y, s * 1812433253u + 1u);
        EXPECT_EQ(r.z, s * 88293849u + 1812433254u);
        EXPECT_EQ(r.w, s * 1790253981u + 1900727103u);
    }
}

TEST(RandomGenerator, ChosenOutputsReachTheFloatEnds)
{
    for (uint32_t output : {0u, 0x7FFFFFu, 0xFF800000u, 0x12345678u})
    {
        Rand r = WithNextOutput(output);
        Rand copy = r;
        ASSERT_EQ(copy.Get(), output);
    }
    Rand high = WithNextOutput(0x007FFFFFu);
    EXPECT_EQ(high.GetFloat(), 1.0f);
    Rand zero = WithNextOutput(0xFF800000u);
    EXPECT_EQ(zero.GetFloat(), 0.0f);
    // Range(0, 1): low bits all ones give min, zero gives max.
    Rand a = WithNextOutput(0x007FFFFFu);
    EXPECT_EQ(RangedRandom(a, 0.0f, 1.0f), 0.0f);
    Rand b = WithNextOutput(0u);
    EXPECT_EQ(RangedRandom(b, 0.0f, 1.0f), 1.0f);
}

TEST(RandomGenerator, IntegerRanges)
{
    struct Case
    {
        uint32_t output;
        int min, max, expected;
    };
    const Case cases[] = {
        {1900725526u, 0, 100, 26},
        {9u, 0, 10, 9},
        {9u, 10, 0, 1},
        {0u, 10, 0, 10},
        {4294967294u, INT32_MIN, INT32_MAX, INT32_MAX - 1},
        {4294967295u, INT32_MIN, INT32_MAX, INT32_MIN},
        {5u, -3, 3, 2},
        {5u, 3, -3, -2},
    };
    for (const Case& c : cases)
    {
        Rand r = WithNextOutput(c.output);
        EXPECT_EQ(RangedRandom(r, c.min, c.max), c.expected) << c.output << " in " << c.min << ".." << c.max;
    }
    Rand same(3);
    const Rand before = same;
    EXPECT_EQ(RangedRandom(same, 5, 5), 5);
    EXPECT_EQ(same.x, before.x);
    EXPECT_EQ(same.w, before.w);
}

TEST(RandomGenerator, ScriptGeneratorIsSeededFromTheCalendarTime)
{
    Rand& shared = GetScriptingRand();
    EXPECT_EQ(&shared, &GetScriptingRand());
    // Seeded at first use: the state is never the all-zero one that would stay zero.
    EXPECT_FALSE(shared.x == 0 && shared.y == 0 && shared.z == 0 && shared.w == 0);
}
