// Float to half-precision conversion through a lazily built exponent table
// (base and shift per biased float exponent); the mantissa is truncated. Half
// to float is exact.
#pragma once

#include <cstdint>

struct FloatToHalfConverter
{
    uint16_t base[256];
    uint8_t shift[256];
    uint8_t built;
};

// The process-wide table; filled by BuildFloatToHalfTable or on first conversion.
extern FloatToHalfConverter FloatToHalfTable;

void BuildFloatToHalfTable();

// Half bits of a float; builds the table on first use.
uint16_t FloatToHalf(float value);

// The single-precision value of IEEE half bits (subnormals, infinities and NaN included).
float HalfToFloat(uint16_t half);
