// The per-particle evaluation of a MinMaxCurve that the over-lifetime and
// by-speed modules share: one loop chosen per call by the curve's state and
// polynomial form, so the common cases read no keys and draw no numbers.
#pragma once

#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/ParticleSystemParticles.h"

// apply(i, v) for each particle of [from, to), with v the curve at input(i) and
// the particle's draw from seed + seedConstant where the state needs one.
template<class Input, class Apply>
void ForEachCurveValue(MinMaxCurve& curve, const ParticleSystemParticles& ps, size_t from, size_t to, uint32_t seedConstant,
                       Input input, Apply apply)
{
    const int state = curve.minMaxState;
    if (state == kMinMaxScalar)
    {
        const float v = curve.scalar;
        for (size_t i = from; i < to; ++i)
            apply(i, v);
    }
    else if (!curve.isOptimized)
    {
        const float scalar = curve.scalar;
        for (size_t i = from; i < to; ++i)
        {
            const float t = input(i);
            float v = curve.maxCurve.Evaluate(t) * scalar;
            if (state == kMinMaxTwoCurves)
            {
                const float r = ParticleRandomFloat(ps.randomSeed[i], seedConstant);
                v = r * v + (1.0f - r) * curve.minCurve.Evaluate(t) * scalar;
            }
            apply(i, v);
        }
    }
    else if (state == kMinMaxTwoCurves || state == kMinMaxTwoScalars)
    {
        for (size_t i = from; i < to; ++i)
        {
            const float t = input(i);
            const float r = ParticleRandomFloat(ps.randomSeed[i], seedConstant);
            apply(i, (1.0f - r) * curve.minOptimized.Evaluate(t) + r * curve.maxOptimized.Evaluate(t));
        }
    }
    else
    {
        for (size_t i = from; i < to; ++i)
            apply(i, curve.maxOptimized.Evaluate(input(i)));
    }
}
