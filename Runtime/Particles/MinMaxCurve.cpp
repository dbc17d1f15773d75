// MinMaxCurve defaults, evaluation, ranges and the polynomial forms it builds.
#include "Runtime/Particles/MinMaxCurve.h"

#include <cmath>
#include <limits>
#include "Runtime/Core/Math/MathConstants.h"

namespace
{
// Puts the same value at times 0 and 1 and clamps both ends, so times outside the keys hold it
// too.
void SetTwoKeys(AnimationCurve& curve, float value)
{
    const Keyframe keys[2] = {Keyframe(0.0f, value), Keyframe(1.0f, value)};
    curve.Assign(keys, keys + 2);
    curve.SetPreInfinityInternal(kInternalClamp);
    curve.SetPostInfinityInternal(kInternalClamp);
}

// Widens by the values of one curve over its keys: the key values, the
// derivative's roots inside each segment and each segment's end.
void WidenByCurveRange(const AnimationCurve& curve, float& lo, float& hi)
{
    const int n = curve.GetKeyCount();
    if (n == 0)
        return;
    // Covers a curve with a single key, for which the loop does not run.
    WidenRange(lo, hi, curve.GetKey(0).value);
    for (int i = 0; i + 1 < n; ++i)
    {
        const Keyframe& k0 = curve.GetKey(i);
        const Keyframe& k1 = curve.GetKey(i + 1);
        // The cubic runs on time since k0, so the roots below are offsets from k0.time.
        const CubicSegment s = CalculateSegmentCubic(k0, k1);
        const float length = k1.time - k0.time;
        const float a3 = 3.0f * s.a;
        const float b2 = 2.0f * s.b;
        float roots[2];
        int count = 0;
        // With almost no quadratic term the derivative is treated as linear, which avoids dividing
        // by a tiny a3. If b2 is tiny as well, no root is taken and the segment's ends decide.
        if (std::fabs(a3) < 1e-5f)
        {
            if (std::fabs(b2) > 1e-5f)
                roots[count++] = -s.c / b2;
        }
        else
        {
            // A negative value means the cubic has no turning point, so its ends bound it.
            const float disc = b2 * b2 - 4.0f * a3 * s.c;
            if (disc >= 0.0f)
            {
                // For a = 1, b = -1.5, c = 0: a3 is 3, b2 is -3, disc is 9, and the roots are 1
                // and 0.
                const float half = 0.5f / a3;
                roots[count++] = (std::sqrt(disc) - b2) * half;
                roots[count++] = (-b2 - std::sqrt(disc)) * half;
            }
        }
        // A root outside the segment belongs to a part of the cubic the curve never shows and
        // would widen the range wrongly.
        for (int r = 0; r < count; ++r)
            if (roots[r] >= 0.0f && k0.time + roots[r] < k1.time)
                WidenRange(lo, hi, s.Evaluate(roots[r]));
        WidenRange(lo, hi, s.Evaluate(length));
    }
}

// Integrates both curves in place, so callers hand over scratch copies. The result spans both,
// since a blend may land anywhere between them.
template<class Curve>
void CombineRanges(Curve& upper, Curve& lower, bool doubleIntegral, float& lo, float& hi)
{
    float lo0, hi0, lo1, hi1;
    if (doubleIntegral)
    {
        upper.DoubleIntegrate();
        lower.DoubleIntegrate();
        upper.GetDoubleIntegralRange(lo0, hi0);
        lower.GetDoubleIntegralRange(lo1, hi1);
    }
    else
    {
        upper.Integrate();
        lower.Integrate();
        upper.GetIntegralRange(lo0, hi0);
        lower.GetIntegralRange(lo1, hi1);
    }
    lo = std::fmin(lo0, lo1);
    hi = std::fmax(hi0, hi1);
}
}

// Starts as the constant 1. The polynomial forms are built, but Evaluate ignores them while
// isOptimized is false.
MinMaxCurve::MinMaxCurve()
    : scalar(1.0f)
    , minMaxState(kMinMaxScalar)
    , isOptimized(false)
{
    SetTwoKeys(maxCurve, 1.0f);
    SetTwoKeys(minCurve, 0.0f);
    maxOptimized.Build(maxCurve, 1.0f);
    minOptimized.Build(minCurve, 1.0f);
}

// Stops at the first curve that cannot be built, leaving minOptimized as it was. isOptimized is
// not touched here.
bool MinMaxCurve::BuildOptimizedCurves(float newScalar, int state)
{
    if (!maxOptimized.Build(maxCurve, newScalar))
        return false;
    // Dropping the low bit accepts a second state besides kMinMaxTwoCurves. Other states build
    // both forms from maxCurve, so blending them gives the same curve for any r.
    const bool usesMin = (state & ~1) == kMinMaxTwoCurves;
    return minOptimized.Build(usesMin ? minCurve : maxCurve, newScalar);
}

// The scalar is baked into the polynomial forms, so changing it means rebuilding them.
void MinMaxCurve::SetScalar(float value)
{
    scalar = value;
    BuildOptimizedCurves(value, minMaxState);
}

float MinMaxCurve::GetMinConstant() const { return minCurve.GetKeyCount() > 0 ? scalar * minCurve.GetKey(0).value : 0.0f; }
float MinMaxCurve::GetMaxConstant() const { return maxCurve.GetKeyCount() > 0 ? scalar * maxCurve.GetKey(0).value : 0.0f; }

// r blends from the lower bound at 0 to the upper at 1. For two scalars with scalar 2, first keys
// 0.25 and 1 and r 0.5, the result is 0.25 + 1 = 1.25.
float MinMaxCurve::Evaluate(float t, float r)
{
    if (minMaxState == kMinMaxScalar)
        return scalar;
    if (minMaxState == kMinMaxTwoScalars)
    {
        const float lower = minCurve.GetKeyCount() > 0 ? minCurve.GetKey(0).value : 0.0f;
        const float upper = maxCurve.GetKeyCount() > 0 ? maxCurve.GetKey(0).value : 0.0f;
        return (1.0f - r) * scalar * lower + r * scalar * upper;
    }
    // No scalar here: the polynomials already contain it.
    if (isOptimized)
        return (1.0f - r) * minOptimized.Evaluate(t) + r * maxOptimized.Evaluate(t);
    float v = maxCurve.Evaluate(t) * scalar;
    if (minMaxState == kMinMaxTwoCurves)
        v = r * v + (1.0f - r) * minCurve.Evaluate(t) * scalar;
    return v;
}

void MinMaxCurve::GetRange(float& lo, float& hi) const
{
    // Starts inverted, so the first value met sets both ends.
    lo = std::numeric_limits<float>::infinity();
    hi = -std::numeric_limits<float>::infinity();
    WidenByCurveRange(maxCurve, lo, hi);
    if (UsesMinCurve())
        WidenByCurveRange(minCurve, lo, hi);
    lo *= scalar;
    hi *= scalar;
}

// Each curve in use may have at most eight segments; minCurve does not count in states that ignore
// it.
bool MinMaxCurve::IsPiecewiseCompatible() const
{
    if (PiecewiseCubicCurve::CountSegments(maxCurve) >= 9)
        return false;
    return !UsesMinCurve() || PiecewiseCubicCurve::CountSegments(minCurve) < 9;
}

// Without a min curve both results come from maxCurve, so their combined range is that of the one
// curve.
void MinMaxCurve::BuildPiecewiseCurves(PiecewiseCubicCurve& upper, PiecewiseCubicCurve& lower) const
{
    upper.Build(maxCurve, scalar);
    lower.Build(UsesMinCurve() ? minCurve : maxCurve, scalar);
}

void MinMaxCurve::GetIntegralRange(float& lo, float& hi) const
{
    if (isOptimized)
    {
        // Copies, because integrating overwrites the coefficients that Evaluate still needs.
        SplitCubicCurve upper = maxOptimized, lower = minOptimized;
        CombineRanges(upper, lower, false, lo, hi);
        return;
    }
    PiecewiseCubicCurve upper, lower;
    BuildPiecewiseCurves(upper, lower);
    CombineRanges(upper, lower, false, lo, hi);
}

// Works like GetIntegralRange, but on curves integrated twice.
void MinMaxCurve::GetDoubleIntegralRange(float& lo, float& hi) const
{
    if (isOptimized)
    {
        SplitCubicCurve upper = maxOptimized, lower = minOptimized;
        CombineRanges(upper, lower, true, lo, hi);
        return;
    }
    PiecewiseCubicCurve upper, lower;
    BuildPiecewiseCurves(upper, lower);
    CombineRanges(upper, lower, true, lo, hi);
}
