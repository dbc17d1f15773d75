// Polynomial forms of keyframed curves for per-particle work: the split form
// (at most two cubics, the fast per-particle evaluation) and the piecewise form
// (up to eight cubics, built where an integral of a longer curve is needed),
// both with a scale folded into the coefficients, their single and double
// integrals and the ranges of those integrals over [0, 1].
#pragma once

#include "Runtime/Core/Math/AnimationCurve.h"

// One cubic a x^3 + b x^2 + c x + d in local time x.
struct CubicSegment
{
    float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;

    float Evaluate(float x) const { return d + x * (c + x * (b + x * a)); }
};

// The Hermite cubic between two keys in the first key's local time; a stepped
// key pair (an infinite slope) is the first key's constant.
CubicSegment CalculateSegmentCubic(const Keyframe& k0, const Keyframe& k1);

// Roots of A x^3 + B x^2 + C x + D (the cubic in double precision, the deflated
// quadratic in single precision); the number written, 0 to 3.
int SolveCubic(float A, float B, float C, float D, double roots[3]);

// Widens (lo, hi) by a value.
inline void WidenRange(float& lo, float& hi, float value)
{
    lo = value < lo ? value : lo;
    hi = value > hi ? value : hi;
}

struct SplitCubicCurve
{
    CubicSegment segments[2];
    float splitTime = 1.0f;
    float integralAtSplit = 0.0f;

    // A constant curve.
    void SetConstant(float value);
    // False (the record untouched) for a curve of more than three keys or whose
    // ends miss times 0 and 1.
    bool Build(const AnimationCurve& curve, float scale);
    float Evaluate(float t) const { return t <= splitTime ? segments[0].Evaluate(t) : segments[1].Evaluate(t - splitTime); }

    // Each changes the coefficients in place, at most once per record.
    void Integrate();
    void DoubleIntegrate();
    float EvaluateIntegral(float t) const;
    float EvaluateDoubleIntegral(float t) const;
    // (min, max) over t in [0, 1]; 0 is always inside.
    void GetIntegralRange(float& lo, float& hi) const;
    void GetDoubleIntegralRange(float& lo, float& hi) const;
};

struct PiecewiseCubicCurve
{
    static constexpr int kMaxSegments = 8;

    CubicSegment coefficients[kMaxSegments];
    float integralAtStart[kMaxSegments] = {};
    float doubleIntegralAtStart[kMaxSegments] = {};
    float endTime[kMaxSegments] = {};
    int segmentCount = 0;

    // The segments Build would make: at most kMaxSegments may be built.
    static int CountSegments(const AnimationCurve& curve);
    void Build(const AnimationCurve& curve, float scale);

    void Integrate();
    void DoubleIntegrate();
    float EvaluateIntegral(float t) const;
    float EvaluateDoubleIntegral(float t) const;
    void GetIntegralRange(float& lo, float& hi) const;
    void GetDoubleIntegralRange(float& lo, float& hi) const;

private:
    float SegmentStart(int i) const { return i == 0 ? 0.0f : endTime[i - 1]; }
    void ComputeIntegralsAtStart();
    int FindSegment(float t) const;
};
