// MinMaxGradient evaluation and its key tables.
#include "Runtime/Particles/MinMaxGradient.h"

// Evaluates a particle colour straight from the colours and gradients, and bakes the gradients
// into key tables for loops over many particles. The state decides which members are read, and a
// new object is opaque white in the single-colour state.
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
        // f ends at 255, not 256, so the blend stops just short of maxColor: from 0 to 255 at f
        // 255 gives 255 * 255 >> 8 = 254.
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
    // In the other states lower is left untouched, so a caller must not read it there.
    if (minMaxState == kMinMaxGradientTwoGradients)
        minGradient.BakeOptimized(lower);
}

void MinMaxGradient::SetMaxColor(const ColorRGBAf& color) { maxColor = ColorRGBA32::FromColorRGBAf(color); }
