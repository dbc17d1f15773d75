// Float to half table: built without a lock, a second build writes the same values.
// Half to float by moving the bit fields.
#include "Runtime/Core/Math/Half.h"

#include <cstring>

// Turns floats into halves by looking up a base and a shift with the float's eight exponent bits,
// and halves into floats by moving the exponent field directly. The first conversion to half fills
// the shared table if its built flag is still 0, and the flag is set after the last entry. The way
// back needs no table.
FloatToHalfConverter FloatToHalfTable;

void BuildFloatToHalfTable()
{
    for (int e = 0; e < 256; ++e)
    {
        const int i = e - 127;
        uint16_t base;
        uint8_t shift;
        if (i < -24)
        {
            base = 0;
            shift = 24;
        }
        else if (i < -14)
        {
            // A subnormal half has no implicit bit, so the float's leading 1 goes into base: i =
            // -15 gives 0x0200 with shift 14, i = -24 gives 1 with shift 23.
            base = uint16_t(0x0400 >> (-i - 14));
            shift = uint8_t(-i - 1);
        }
        else if (i <= 15)
        {
            base = uint16_t((i + 15) << 10);
            shift = 13;
        }
        else if (i < 128)
        {
            base = 0x7C00;
            shift = 24;
        }
        else
        {
            base = 0x7C00;
            shift = 13;
        }
        FloatToHalfTable.base[e] = base;
        FloatToHalfTable.shift[e] = shift;
    }
    FloatToHalfTable.built = 1;
}

uint16_t FloatToHalf(float value)
{
    if (FloatToHalfTable.built == 0)
        BuildFloatToHalfTable();
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    const uint32_t exponent = (bits >> 23) & 0xFF;
    const uint32_t shift = FloatToHalfTable.shift[exponent];
    const uint32_t mantissa = shift >= 32 ? 0 : (bits & 0x7FFFFF) >> shift;
    // Base and shifted mantissa share no bits, so OR joins them like a sum: 1.5f has 0x3C00 and
    // 0x0200, giving 0x3E00.
    return uint16_t(((bits >> 16) & 0x8000) | FloatToHalfTable.base[exponent] | mantissa);
}

float HalfToFloat(uint16_t half)
{
    const uint32_t magnitude = half & 0x7FFFu;
    uint32_t bits = 0;
    if (magnitude != 0)
    {
        const uint32_t shifted = magnitude << 13;
        // A normal exponent needs 127 - 15 = 112 added, which is 0x38000000 in place: half 0x3C00
        // becomes 0x3F800000, or 1.0f.
        const uint32_t exponent = shifted & 0x0F800000u;
        if (exponent == 0x0F800000u)
            bits = shifted | 0x70000000u;
        else if (exponent == 0)
        {
            // Subnormal: scaled up as a normal float, then the implicit bit's value taken off.
            const uint32_t scaledBits = shifted + 0x38800000u;
            float scaled;
            std::memcpy(&scaled, &scaledBits, 4);
            scaled -= 6.103515625e-05f;
            std::memcpy(&bits, &scaled, 4);
        }
        else
            bits = shifted + 0x38000000u;
    }
    bits |= (uint32_t(half) << 16) & 0x80000000u;
    float result;
    std::memcpy(&result, &bits, 4);
    return result;
}
