// MinMaxGradient evaluation and its key tables.
#include "Runtime/Particles/MinMaxGradient.h"

uint32_t EvaluateKeyTable(const GradientKeyTable& table, uint32_t t16)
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

MinMaxGradient::MinMaxGradient()
    : minColor(255, 255, 255, 255)
    , maxColor(255, 255, 255, 255)
    , minMaxState(kMinMaxGradientColor)
{
}

uint32_t MinMaxGradient::Evaluate(uint32_t t16, uint32_t f) const
{
    switch (minMaxState)
    {
    case kMinMaxGradientColor:
        return maxColor.GetPacked();
    case kMinMaxGradientGradient:
        return maxGradient.EvaluatePacked(t16);
    case kMinMaxGradientTwoColors:
        return Lerp8(minColor.GetPacked(), maxColor.GetPacked(), f);
    case kMinMaxGradientTwoGradients:
    {
        const uint32_t lower = minGradient.EvaluatePacked(t16);
        return Lerp8(lower, maxGradient.EvaluatePacked(t16), f);
    }
    default:
        return maxColor.GetPacked();
    }
}

uint32_t MinMaxGradient::EvaluateTwoGradients(float t, uint32_t f) const
{
    const uint32_t t16 = NormalizedTimeTo16(t);
    const uint32_t lower = minGradient.EvaluatePacked(t16);
    const uint32_t upper = maxGradient.EvaluatePacked(t16);
    return Lerp8(lower, upper, f);
}

void MinMaxGradient::BuildKeyTables(GradientKeyTable& upper, GradientKeyTable& lower) const
{
    maxGradient.BakeOptimized(upper);
    if (minMaxState == kMinMaxGradientTwoGradients)
        minGradient.BakeOptimized(lower);
}

void MinMaxGradient::SetMaxColor(const ColorRGBAf& color) { maxColor = ColorRGBA32::FromColorRGBAf(color); }
