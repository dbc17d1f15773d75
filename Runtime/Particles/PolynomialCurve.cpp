// Split and piecewise cubic curves, their integrals and the cubic solver. The
// arithmetic keeps the single-precision operation order the per-particle code
// and the independent simulator rely on.
#include "Runtime/Particles/PolynomialCurve.h"

#include <cmath>
#include <limits>

namespace
{
const float kPiecewiseLastEnd = 1.01f; // every t in [0, 1] falls inside a segment

void ScaleSegment(CubicSegment& s, float scale)
{
    s.a *= scale;
    s.b *= scale;
    s.c *= scale;
    s.d *= scale;
}

// (a, b, c, d) to the integrand's primitive: x (d + x (c/2 + x (b/3 + x a/4))).
void IntegrateSegment(CubicSegment& s)
{
    // Works in place, so afterwards the segment no longer describes the original curve and must
    // not be integrated again. d needs no change, as its divisor is 1.
    s.a = s.a * 0.25f;
    s.b = s.b / 3.0f;
    s.c = s.c * 0.5f;
}

// The double primitive: x^2 (d/2 + x (c/6 + x (b/12 + x a/20))).
void DoubleIntegrateSegment(CubicSegment& s)
{
    s.a = s.a / 20.0f;
    s.b = s.b / 12.0f;
    s.c = s.c / 6.0f;
    s.d = s.d * 0.5f;
}

// Expects coefficients already converted by IntegrateSegment, and x measured from the segment's
// start.
float IntegratedValue(const CubicSegment& s, float x) { return x * (s.d + x * (s.c + x * (s.b + x * s.a))); }
float DoubleIntegratedValue(const CubicSegment& s, float x) { return x * x * (s.d + x * (s.c + x * (s.b + x * s.a))); }

// The integral of a raw segment over [0, L].
float SegmentIntegral(const CubicSegment& s, float L)
{
    return L * (s.d + L * (s.c * 0.5f + L * (s.b / 3.0f + s.a * 0.25f * L)));
}

// The 20 samples t = 0.05, 0.10, ... of a double integral, stepped in single precision.
template<class F>
void SampleDoubleIntegralRange(F evaluate, float& lo, float& hi)
{
    // The range starts at 0 because the double integral is 0 at t = 0, a point the loop does not
    // sample.
    lo = 0.0f;
    hi = 0.0f;
    float t = 0.0f;
    for (int i = 0; i < 20; ++i)
    {
        t += 0.05f;
        WidenRange(lo, hi, evaluate(t));
    }
}

// Extremes of an integrated segment over [start, end): the roots of its integrand
// (the derivative of the integrated cubic) and the end.
template<class F>
void WidenByIntegratedSegment(const CubicSegment& s, float start, float end, F evaluate, float& lo, float& hi)
{
    double roots[3];
    // The factors undo IntegrateSegment: a raw a of 8 is stored as 2 and comes back as 4 * 2 = 8.
    // The roots are therefore the zeros of the original curve, where its integral turns.
    const int n = SolveCubic(4.0f * s.a, 3.0f * s.b, 2.0f * s.c, s.d, roots);
    for (int r = 0; r < n; ++r)
    {
        const double at = double(start) + roots[r];
        // Roots are measured from the segment's start. One lying exactly at the end is covered by
        // the evaluation below; the start is covered by the previous segment's end, or by the
        // initial 0.
        if (at >= double(start) && at < double(end))
            WidenRange(lo, hi, evaluate(float(at)));
    }
    WidenRange(lo, hi, evaluate(end));
}
}

// Builds the Hermite cubic between two keys in x = t - k0.time, unnormalised. Keys (0, 0) and (1,
// 1) with flat slopes give a = -2, b = 3 and c = d = 0, that is 3x² - 2x³.
CubicSegment CalculateSegmentCubic(const Keyframe& k0, const Keyframe& k1)
{
    CubicSegment s;
    const float inf = std::numeric_limits<float>::infinity();
    // An infinite slope marks a stepped segment, which holds the first key's value until the next
    // key.
    if (k0.outSlope == inf || k1.inSlope == inf)
    {
        s.d = k0.value;
        return s;
    }
    // The lower limit keeps two keys at the same time from causing a division by zero.
    const float dx = std::fmax(k1.time - k0.time, 0.0001f);
    const float m0 = k0.outSlope * dx;
    const float m1 = k1.inSlope * dx;
    const float dv = k1.value - k0.value;
    s.a = (m0 + m1 - 2.0f * dv) / (dx * dx * dx);
    s.b = (3.0f * dv - 2.0f * m0 - m1) / (dx * dx);
    s.c = k0.outSlope;
    s.d = k0.value;
    return s;
}

// Writes the real roots of Ax³ + Bx² + Cx + D in no fixed order and returns how many there are.
// For 1, -6, 11, -6 the trigonometric branch finds 3, and the remaining quadratic x² - 3x + 2
// yields 2 and 1.
int SolveCubic(float A, float B, float C, float D, double roots[3])
{
    if (std::fabs(double(A)) >= double(0.0001f))
    {
        const double a = A, b = B, c = C, d = D;
        const double e = c / a;
        const double f = (b / a) / 3.0;
        const double g = e / 3.0 - f * f;
        const double h = g * g * g;
        const double q = (d / a) * 0.5 + (f * f * f - e * f * 0.5);
        const double disc = h + q * q;
        double root;
        if (disc >= 0.0)
        {
            const double s = std::sqrt(disc) - q;
            // pow returns NaN for a negative base with a fractional exponent, so the sign is taken
            // out first.
            const double u = s > 0.0 ? std::pow(s, 0.3333333333333333) : -std::pow(-s, 0.3333333333333333);
            root = u - f - g / u;
        }
        else
        {
            // A negative discriminant means three real roots. The cosine form reaches one of them
            // without complex numbers, and h is negative here, so the square root is defined.
            const double k = std::sqrt(-h);
            const double angle = std::acos(-q / k);
            const double m = std::pow(k, 0.3333333333333333);
            root = (m - g / m) * std::cos(angle / 3.0) - f;
        }
        roots[0] = root;
        // Deflate by the root found and solve the rest in single precision.
        const float x = float(root);
        const float m2 = A;
        const float m1 = x * A + B;
        const float m0 = x * B + C + x * (x * A);
        if (std::fabs(m2) < 1e-5f)
        {
            if (std::fabs(m1) > 1e-5f)
            {
                roots[1] = -m0 / m1;
                return 2;
            }
            return 1;
        }
        const float disc2 = m1 * m1 - 4.0f * m2 * m0;
        if (disc2 < 0.0f)
            return 1;
        const float half = 0.5f / m2;
        roots[1] = (std::sqrt(disc2) - m1) * half;
        roots[2] = half * (-m1 - std::sqrt(disc2));
        return 3;
    }
    // Without cubic and square terms the equation is linear. If C vanishes too, 0 is returned,
    // even when D is also zero and every x would solve it.
    if (std::fabs(B) < 1e-5f)
    {
        if (std::fabs(C) > 1e-5f)
        {
            roots[0] = -D / C;
            return 1;
        }
        return 0;
    }
    const float disc = C * C - 4.0f * B * D;
    if (disc < 0.0f)
        return 0;
    const float half = 0.5f / B;
    roots[0] = (std::sqrt(disc) - C) * half;
    roots[1] = half * (-C - std::sqrt(disc));
    return 2;
}

// ---- Split form ----

void SplitCubicCurve::SetConstant(float value)
{
    segments[0] = CubicSegment();
    segments[1] = CubicSegment();
    segments[0].d = value;
    segments[1].d = value;
    splitTime = 1.0f;
}

// Returns false, leaving the members untouched, when the curve doesn't fit two segments: more than
// three keys, or two or three keys that don't span 0 to 1. No keys give a constant 0 and one key
// gives its value throughout.
bool SplitCubicCurve::Build(const AnimationCurve& curve, float scale)
{
    const int n = curve.GetKeyCount();
    if (n > 3)
        return false;
    if (n >= 2 && !(std::fabs(curve.GetKey(0).time) < 0.0001f && std::fabs(curve.GetKey(n - 1).time - 1.0f) < 0.0001f))
        return false;
    segments[0] = CubicSegment();
    segments[1] = CubicSegment();
    splitTime = 1.0f;
    if (n == 0)
        return true;
    if (n == 1)
    {
        segments[0].d = scale * curve.GetKey(0).value;
        segments[1].d = segments[0].d;
        return true;
    }
    segments[0] = CalculateSegmentCubic(curve.GetKey(0), curve.GetKey(1));
    // With two keys the second segment is a mere copy. The split at 1 keeps its local time at 0
    // for t up to 1, so it adds nothing to the integrals.
    segments[1] = n == 3 ? CalculateSegmentCubic(curve.GetKey(1), curve.GetKey(2)) : segments[0];
    splitTime = n == 3 ? curve.GetKey(1).time : 1.0f;
    ScaleSegment(segments[0], scale);
    ScaleSegment(segments[1], scale);
    return true;
}

void SplitCubicCurve::Integrate()
{
    IntegrateSegment(segments[0]);
    IntegrateSegment(segments[1]);
}

void SplitCubicCurve::DoubleIntegrate()
{
    const float s = splitTime;
    const CubicSegment& raw = segments[0];
    // Must be computed before the conversion below, because raw refers to the very segment that is
    // about to be overwritten.
    integralAtSplit = s * (raw.d + s * (raw.c * 0.5f + s * (raw.b / 3.0f + s * raw.a * 0.25f)));
    DoubleIntegrateSegment(segments[0]);
    DoubleIntegrateSegment(segments[1]);
}

float SplitCubicCurve::EvaluateIntegral(float t) const
{
    // Clamping replaces a branch. With a split at 0.4, t = 0.7 takes the first segment up to 0.4
    // and the second over 0.3, while t = 0.2 leaves the second at 0.
    return IntegratedValue(segments[0], std::fmin(t, splitTime)) + IntegratedValue(segments[1], std::fmax(t - splitTime, 0.0f));
}

float SplitCubicCurve::EvaluateDoubleIntegral(float t) const
{
    // Past the split, the area gathered in the first segment keeps contributing at a constant
    // rate, hence e * integralAtSplit on top of each segment's own double integral.
    const float e = std::fmax(t - splitTime, 0.0f);
    return e * integralAtSplit + DoubleIntegratedValue(segments[1], e) +
           DoubleIntegratedValue(segments[0], std::fmin(t, splitTime));
}

void SplitCubicCurve::GetIntegralRange(float& lo, float& hi) const
{
    lo = 0.0f;
    hi = 0.0f;
    auto evaluate = [this](float t) { return EvaluateIntegral(t); };
    WidenByIntegratedSegment(segments[0], 0.0f, splitTime, evaluate, lo, hi);
    WidenByIntegratedSegment(segments[1], splitTime, 1.0f, evaluate, lo, hi);
}

void SplitCubicCurve::GetDoubleIntegralRange(float& lo, float& hi) const
{
    SampleDoubleIntegralRange([this](float t) { return EvaluateDoubleIntegral(t); }, lo, hi);
}

// ---- Piecewise form ----

int PiecewiseCubicCurve::CountSegments(const AnimationCurve& curve)
{
    const int n = curve.GetKeyCount();
    if (n == 0)
        return 1;
    // n keys span n - 1 segments, plus a flat one before a first key not at 0 and another after a
    // last key not at 1. Keys at 0.2, 0.5 and 1 give 3.
    return int(curve.GetKey(n - 1).time != 1.0f) + n - int(curve.GetKey(0).time == 0.0f);
}

void PiecewiseCubicCurve::Build(const AnimationCurve& curve, float scale)
{
    // The arrays are cleared in full, so a rebuild with fewer segments leaves nothing behind from
    // the previous curve.
    for (int i = 0; i < kMaxSegments; ++i)
    {
        coefficients[i] = CubicSegment();
        integralAtStart[i] = 0.0f;
        doubleIntegralAtStart[i] = 0.0f;
        endTime[i] = 0.0f;
    }
    segmentCount = 1;
    endTime[0] = kPiecewiseLastEnd;
    const int n = curve.GetKeyCount();
    if (n == 0)
        return;
    if (n == 1)
    {
        coefficients[0].d = scale * curve.GetKey(0).value;
        return;
    }
    segmentCount = n - 1;
    int lead = 0;
    if (curve.GetKey(0).time != 0.0f)
    {
        // Stored unscaled like the other segments, since the loop at the end scales them all. The
        // single-key case above returns early and so applies the scale itself.
        coefficients[0].d = curve.GetKey(0).value;
        endTime[0] = curve.GetKey(0).time;
        lead = 1;
    }
    for (int i = 0; i < n - 1; ++i)
    {
        coefficients[lead + i] = CalculateSegmentCubic(curve.GetKey(i), curve.GetKey(i + 1));
        endTime[lead + i] = curve.GetKey(i + 1).time;
    }
    segmentCount += lead;
    if (curve.GetKey(n - 1).time != 1.0f)
    {
        coefficients[segmentCount] = CubicSegment();
        coefficients[segmentCount].d = curve.GetKey(n - 1).value;
        ++segmentCount;
    }
    endTime[segmentCount - 1] = kPiecewiseLastEnd;
    for (int i = 0; i < segmentCount; ++i)
        ScaleSegment(coefficients[i], scale);
}

void PiecewiseCubicCurve::ComputeIntegralsAtStart()
{
    integralAtStart[0] = 0.0f;
    // A running sum over raw coefficients, so it has to be called before any segment is converted;
    // Integrate and DoubleIntegrate both start with it.
    for (int i = 1; i < segmentCount; ++i)
        integralAtStart[i] = integralAtStart[i - 1] + SegmentIntegral(coefficients[i - 1], endTime[i - 1] - SegmentStart(i - 1));
}

void PiecewiseCubicCurve::Integrate()
{
    ComputeIntegralsAtStart();
    for (int i = 0; i < segmentCount; ++i)
        IntegrateSegment(coefficients[i]);
}

void PiecewiseCubicCurve::DoubleIntegrate()
{
    ComputeIntegralsAtStart();
    for (int i = 0; i < segmentCount; ++i)
        DoubleIntegrateSegment(coefficients[i]);
    float sum = 0.0f;
    for (int i = 0; i < segmentCount; ++i)
    {
        // Stored before this segment's share is added, so each entry holds the total up to its own
        // start. A constant 2 in segments of 0.5 gives 0.25 for the second one.
        doubleIntegralAtStart[i] = sum;
        const float L = std::fmax(endTime[i] - SegmentStart(i), 0.0f);
        sum += integralAtStart[i] * L +
               L * L * (coefficients[i].d + L * (coefficients[i].c + L * (coefficients[i].b + L * coefficients[i].a)));
    }
}

// A time on a boundary belongs to the earlier segment, and a negative time falls into the first.
// -1 means t lies beyond the last end.
int PiecewiseCubicCurve::FindSegment(float t) const
{
    for (int i = 0; i < segmentCount; ++i)
        if (t <= endTime[i])
            return i;
    return -1;
}

float PiecewiseCubicCurve::EvaluateIntegral(float t) const
{
    const int i = FindSegment(t);
    if (i < 0)
        return 1.0f;
    return integralAtStart[i] + IntegratedValue(coefficients[i], t - SegmentStart(i));
}

float PiecewiseCubicCurve::EvaluateDoubleIntegral(float t) const
{
    const int i = FindSegment(t);
    if (i < 0)
        return 1.0f;
    const float x = t - SegmentStart(i);
    // For the constant 2 in two halves, t = 1 gives 0.25 + 1 * 0.5 + 0.25 = 1, which matches 2 *
    // t² / 2.
    return doubleIntegralAtStart[i] + integralAtStart[i] * x + DoubleIntegratedValue(coefficients[i], x);
}

void PiecewiseCubicCurve::GetIntegralRange(float& lo, float& hi) const
{
    lo = 0.0f;
    hi = 0.0f;
    auto evaluate = [this](float t) { return EvaluateIntegral(t); };
    // Walks the segments in order, so each start was already evaluated as the end before it. The
    // last end is 1.01, so the range reaches slightly past t = 1.
    for (int i = 0; i < segmentCount; ++i)
        WidenByIntegratedSegment(coefficients[i], SegmentStart(i), endTime[i], evaluate, lo, hi);
}

void PiecewiseCubicCurve::GetDoubleIntegralRange(float& lo, float& hi) const
{
    SampleDoubleIntegralRange([this](float t) { return EvaluateDoubleIntegral(t); }, lo, hi);
}
