// MinMaxCurve: a particle parameter that is a constant, a curve over normalized
// time, a random value between two curves or between two constants, always times
// a scalar. Short curves keep a polynomial pair (the optimized form) that the
// per-particle loops evaluate instead of searching keys.
#pragma once

#include <cstdint>
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Particles/PolynomialCurve.h"

enum MinMaxCurveState : int16_t
{
    kMinMaxScalar = 0,
    kMinMaxCurve = 1,
    kMinMaxTwoCurves = 2,
    kMinMaxTwoScalars = 3,
};

class MinMaxCurve
{
public:
    // Constant 1 (state 0); the upper curve is 1 and the lower 0 over [0, 1].
    MinMaxCurve();

    // The pair for this scalar and state; not stored in isOptimized (only reading does).
    bool BuildOptimizedCurves(float newScalar, int state);
    // Changes the scalar and rebuilds the pair; isOptimized keeps its value.
    void SetScalar(float value);
    float GetScalar() const { return scalar; }

    // The value at normalized time t for the random value r in [0, 1].
    float Evaluate(float t, float r);
    // (min, max) over the keys' time span of the curves the state uses, times the scalar.
    void GetRange(float& lo, float& hi) const;
    bool IsPiecewiseCompatible() const;
    // The upper curve and (for states 2 and 3) the lower one, else the upper again.
    void BuildPiecewiseCurves(PiecewiseCubicCurve& upper, PiecewiseCubicCurve& lower) const;
    // Ranges over t in [0, 1] of the integral and double integral, both curves together.
    void GetIntegralRange(float& lo, float& hi) const;
    void GetDoubleIntegralRange(float& lo, float& hi) const;

    // States 2 and 3 read the lower curve.
    bool UsesMinCurve() const { return (minMaxState & ~1) == kMinMaxTwoCurves; }
    // The first key's value times the scalar (0 without keys): state 3's two constants.
    float GetMinConstant() const;
    float GetMaxConstant() const;

    static const char* GetTypeString() { return "MinMaxCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    SplitCubicCurve maxOptimized;
    SplitCubicCurve minOptimized;
    float scalar;
    int16_t minMaxState;
    bool isOptimized;
    AnimationCurve maxCurve;
    AnimationCurve minCurve;
};

template<class TransferFunction>
void MinMaxCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(scalar, "scalar");
    transfer.Transfer(maxCurve, "maxCurve");
    transfer.Transfer(minCurve, "minCurve");
    transfer.Transfer(minMaxState, "minMaxState");
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
        isOptimized = BuildOptimizedCurves(scalar, minMaxState);
}

// Random values of the per-particle loops: a fresh generator seeded with the
// particle's seed plus a module's constant (32-bit wrap-around), first draw.
inline float ParticleRandomFloat(uint32_t seed, uint32_t moduleConstant)
{
    Rand r(seed + moduleConstant);
    return r.GetFloat();
}
// The colour modules' random byte: bits 15 to 22 of the first draw.
inline uint32_t ParticleRandomByte(uint32_t seed, uint32_t moduleConstant)
{
    Rand r(seed + moduleConstant);
    return (r.Get() & 0x7FFFFF) >> 15;
}
