// Conversion of the platform's absolute clock ticks to nanoseconds.
#pragma once

#include <cstdint>

// Numerator and denominator of one tick in nanoseconds.
struct AbsoluteTimebase
{
    uint32_t numerator;
    uint32_t denominator;
};

// The platform's timebase, read once and cached. Ticks here come from
// CLOCK_MONOTONIC in nanoseconds, so the timebase is 1/1.
const AbsoluteTimebase& GetAbsoluteTimebase();

// ticks * numerator / denominator; the product wraps modulo 2^64.
uint64_t AbsoluteTimeToNanoseconds(uint64_t ticks, const AbsoluteTimebase& timebase);
uint64_t AbsoluteTimeToNanoseconds(uint64_t ticks);
