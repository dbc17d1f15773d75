// MinMaxGradient: a particle colour parameter that is one colour, a gradient over
// normalized time, a random colour between two colours or between two gradients.
// All colour work is 8-bit fixed point on packed RGBA words (r in the low byte)
// with 16-bit times; the per-particle loops read gradients as key tables.
#pragma once

#include <cstdint>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Gradient.h"

enum MinMaxGradientState : int16_t
{
    kMinMaxGradientColor = 0,
    kMinMaxGradientGradient = 1,
    kMinMaxGradientTwoColors = 2,
    kMinMaxGradientTwoGradients = 3,
};

// 65535 above 1, else trunc(max(t, 0) * 65535 + 0.5).
inline uint32_t NormalizedTimeTo16(float t)
{
    if (t > 1.0f)
        return 65535;
    return uint32_t((t > 0.0f ? t : 0.0f) * 65535.0f + 0.5f);
}

// Per channel c0 + floor((c1 - c0) * f / 256), f in 0..256, on packed words.
inline uint32_t Lerp8(uint32_t c0, uint32_t c1, uint32_t f)
{
    const uint32_t lo0 = c0 & 0x00FF00FF;
    const uint32_t hi0 = c0 & 0xFF00FF00;
    const uint32_t lo = (lo0 + ((((c1 & 0x00FF00FF) - lo0) * f) >> 8)) & 0x00FF00FF;
    const uint32_t hi = (((((c1 >> 8) & 0x00FF00FF) - (hi0 >> 8)) * f) + hi0) & 0xFF00FF00;
    return lo | hi;
}

// Per channel ((g + 1) * c) >> 8: 255 keeps a channel, 0 clears it.
inline uint32_t ModulateColor(uint32_t c, uint32_t g)
{
    const uint32_t r = (((g & 0xFF) + 1) * (c & 0xFF)) >> 8;
    const uint32_t gg = ((((g >> 8) & 0xFF) + 1) * ((c >> 8) & 0xFF)) >> 8;
    const uint32_t b = ((((g >> 16) & 0xFF) + 1) * ((c >> 16) & 0xFF)) >> 8;
    const uint32_t a = (((g >> 24) + 1) * (c >> 24)) >> 8;
    return r | (gg << 8) | (b << 16) | (a << 24);
}

// The merged, sorted keys of a gradient with their colours and reciprocals.
typedef OptimizedGradient GradientKeyTable;

// The table at a 16-bit time: the first key at or after it and one blend; white
// for a table of fewer than two keys.
inline uint32_t EvaluateKeyTable(const GradientKeyTable& table, uint32_t t16)
{
    const uint32_t count = table.keyCount;
    if (count < 2)
        return 0xFFFFFFFF;
    const uint32_t first = table.times[0];
    const uint32_t last = table.times[count - 1];
    const uint32_t t = t16 < first ? first : (t16 > last ? last : t16);
    for (uint32_t j = 1; j < count; ++j)
    {
        if (t <= table.times[j])
        {
            const uint32_t f = ((t - table.times[j - 1]) * table.reciprocals[j]) >> 16;
            return Lerp8(table.colors[j - 1], table.colors[j], f);
        }
    }
    return 0xFFFFFFFF;
}

class MinMaxGradient
{
public:
    MinMaxGradient();

    // The colour of the state for a 16-bit time and a random byte 0..255.
    uint32_t Evaluate(uint32_t t16, uint32_t f) const;
    // Lerp8 of the lower and the upper gradient at the float time.
    uint32_t EvaluateTwoGradients(float t, uint32_t f) const;
    // The upper table, and the lower one in state 3.
    void BuildKeyTables(GradientKeyTable& upper, GradientKeyTable& lower) const;
    // maxColor from a float colour (the state is kept).
    void SetMaxColor(const ColorRGBAf& color);

    static const char* GetTypeString() { return "MinMaxGradient"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(maxGradient, "maxGradient");
        transfer.Transfer(minGradient, "minGradient");
        transfer.Transfer(minColor, "minColor");
        transfer.Transfer(maxColor, "maxColor");
        transfer.Transfer(minMaxState, "minMaxState");
        transfer.Align();
    }

    GradientNEW maxGradient;
    GradientNEW minGradient;
    ColorRGBA32 minColor;
    ColorRGBA32 maxColor;
    int16_t minMaxState;
};
