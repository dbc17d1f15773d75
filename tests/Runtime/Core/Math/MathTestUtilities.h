// Shared assertions for the math tests: tolerant element comparisons and bit equality.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>

// |a - b| <= absTol + relTol * |b| for every element.
inline ::testing::AssertionResult ArraysNear(const float* actual, const float* expected, int count, float absTol,
                                             float relTol = 0.0f)
{
    for (int i = 0; i < count; ++i)
    {
        // The relative part scales with expected, so swapping the two arrays can change the
        // outcome.
        const float tolerance = absTol + relTol * std::fabs(expected[i]);
        // Written as a negated <= so that a NaN difference fails. Two equal infinities fail as
        // well, because their difference is NaN.
        if (!(std::fabs(actual[i] - expected[i]) <= tolerance))
            return ::testing::AssertionFailure() << "element " << i << ": " << actual[i] << " vs expected " << expected[i];
    }
    return ::testing::AssertionSuccess();
}

inline uint32_t FloatBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    return bits;
}

// Stricter than == on floats for signed zeros, since 0.0 and -0.0 differ here, yet NaNs with the
// same bits count as equal.
inline ::testing::AssertionResult BitsEqual(const void* actual, const void* expected, size_t bytes)
{
    if (std::memcmp(actual, expected, bytes) == 0)
        return ::testing::AssertionSuccess();
    const unsigned char* a = static_cast<const unsigned char*>(actual);
    const unsigned char* e = static_cast<const unsigned char*>(expected);
    size_t i = 0;
    // Needs no bound, because memcmp has already found a difference within the range.
    while (a[i] == e[i])
        ++i;
    return ::testing::AssertionFailure() << "first differing byte at offset " << i;
}
