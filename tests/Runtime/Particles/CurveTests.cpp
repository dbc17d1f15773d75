// The particle system's curve forms and colour arithmetic against values worked
// out by hand: split and piecewise cubics, their integrals and ranges, the cubic
// solver, min-max curves and gradients, Lerp8 and the gradient key tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>
#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/MinMaxGradient.h"
#include "Runtime/Particles/PolynomialCurve.h"

namespace
{
// Clamps both ends, so a time outside the keys gives the nearest end key's value. An empty list
// passes an empty range to Assign, which the tolerance test below uses to get a curve without
// keys.
AnimationCurve Curve(const std::vector<Keyframe>& keys)
{
    AnimationCurve curve;
    curve.Assign(keys.data(), keys.data() + keys.size());
    curve.SetPreInfinityInternal(kInternalClamp);
    curve.SetPostInfinityInternal(kInternalClamp);
    return curve;
}

// Both tangents get the same slope. Two such keys whose slope equals the rise between them make a
// straight line: (0, 1) and (1, -1) with slope -2 give 1 - 2t.
Keyframe SlopedKey(float time, float value, float slope)
{
    Keyframe key(time, value);
    key.inSlope = key.outSlope = slope;
    return key;
}

// n keys evenly from time 0 to 1 with values 0, 1, 0, 1, ...
AnimationCurve ZigZag(int n)
{
    // Needs n of at least 2, since the key times divide by n - 1. The first key falls exactly on 0
    // and the last exactly on 1.
    std::vector<Keyframe> keys;
    for (int i = 0; i < n; ++i)
        keys.push_back(Keyframe(float(i) / float(n - 1), float(i % 2)));
    return Curve(keys);
}

GradientNEW BlackToWhite()
{
    // Alpha stays 1 at both ends, so only the colour channels change with time.
    const GradientNEW::ColorKey colours[2] = {{ColorRGBAf(0, 0, 0, 1), 0.0f}, {ColorRGBAf(1, 1, 1, 1), 1.0f}};
    const GradientNEW::AlphaKey alphas[2] = {{1.0f, 0.0f}, {1.0f, 1.0f}};
    GradientNEW gradient;
    gradient.SetKeys(colours, 2, alphas, 2);
    return gradient;
}
}

TEST(SplitCubicCurve, ThreeKeysSplitAtTheMiddleKeyAndAFourthFallsBack)
{
    const AnimationCurve peak = Curve({Keyframe(0, 0), Keyframe(0.5f, 1), Keyframe(1, 0)});
    SplitCubicCurve split;
    ASSERT_TRUE(split.Build(peak, 1.0f));
    EXPECT_EQ(split.splitTime, 0.5f);
    // Flat slopes: the two Hermite halves meet at 1 in the middle and run in local time.
    EXPECT_FLOAT_EQ(split.Evaluate(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(split.Evaluate(0.5f), 1.0f);
    EXPECT_FLOAT_EQ(split.Evaluate(1.0f), 0.0f);
    // d is a segment's value at its own start. The second half starts at the middle key, so its d
    // is that key's value 1.
    EXPECT_FLOAT_EQ(split.segments[1].d, 1.0f);

    const AnimationCurve four = Curve({Keyframe(0, 0), Keyframe(0.3f, 1), Keyframe(0.6f, 0), Keyframe(1, 1)});
    SplitCubicCurve untouched;
    // The 7 is a marker: a Build that returns false must leave the old coefficients in place.
    untouched.SetConstant(7.0f);
    EXPECT_FALSE(untouched.Build(four, 1.0f));
    EXPECT_EQ(untouched.segments[0].d, 7.0f);

    MinMaxCurve curve;
    curve.minMaxState = kMinMaxCurve;
    curve.maxCurve = four;
    // Four keys are one too many for the split form, so the flag stays false and Evaluate has to
    // sample the animation curve and apply the scalar itself. Time 0.45 is halfway between the
    // keys at 0.3 and 0.6, where the curve is 0.5 and the result 1.
    curve.isOptimized = curve.BuildOptimizedCurves(2.0f, kMinMaxCurve);
    curve.scalar = 2.0f;
    EXPECT_FALSE(curve.isOptimized);
    AnimationCurve reference = four;
    EXPECT_FLOAT_EQ(curve.Evaluate(0.45f, 0.3f), reference.Evaluate(0.45f) * 2.0f);
}

TEST(SplitCubicCurve, EndKeysQualifyWithinTheTolerance)
{
    SplitCubicCurve split;
    // An end key may miss 0 or 1 by 0.00005, while 0.0002 is refused below.
    EXPECT_TRUE(split.Build(Curve({Keyframe(0.00005f, 1), Keyframe(0.99995f, 2)}), 1.0f));
    // Two keys leave nothing to split: the split time is 1 and both segments hold the same cubic.
    EXPECT_EQ(split.splitTime, 1.0f);
    EXPECT_EQ(split.segments[1].d, split.segments[0].d);
    EXPECT_FALSE(split.Build(Curve({Keyframe(0.0002f, 1), Keyframe(1, 2)}), 1.0f));
    // No keys is a valid curve, the constant 0.
    EXPECT_TRUE(split.Build(Curve({}), 3.0f));
    EXPECT_EQ(split.Evaluate(0.5f), 0.0f);
    // A single key is a constant wherever it sits, so the 0.0001 tolerance of the end keys does
    // not apply to it. At time 0.1, before the key, the value is 2 * 3 = 6.
    EXPECT_TRUE(split.Build(Curve({Keyframe(0.7f, 2)}), 3.0f));
    EXPECT_EQ(split.Evaluate(0.1f), 6.0f);
}

TEST(PiecewiseCubicCurve, SegmentCountsAndTheEdgeConstants)
{
    // The zigzag has keys at exactly 0 and 1, so no constant edge segments are added and n keys
    // give n - 1 segments. Eight segments still fit the piecewise form, nine do not.
    EXPECT_EQ(PiecewiseCubicCurve::CountSegments(ZigZag(9)), 8);
    EXPECT_EQ(PiecewiseCubicCurve::CountSegments(ZigZag(10)), 9);
    MinMaxCurve curve;
    curve.minMaxState = kMinMaxCurve;
    curve.maxCurve = ZigZag(9);
    EXPECT_TRUE(curve.IsPiecewiseCompatible());
    curve.maxCurve = ZigZag(10);
    EXPECT_FALSE(curve.IsPiecewiseCompatible());

    PiecewiseCubicCurve piecewise;
    // Neither end key is at 0 or 1, so a constant is put on each side of the one cubic: three
    // segments. The edge constants carry the scalar too, 1 * 2 = 2 before and 3 * 2 = 6 after.
    piecewise.Build(Curve({Keyframe(0.2f, 1), Keyframe(0.7f, 3)}), 2.0f);
    ASSERT_EQ(piecewise.segmentCount, 3);
    EXPECT_EQ(piecewise.endTime[0], 0.2f);
    EXPECT_EQ(piecewise.endTime[1], 0.7f);
    // Written as bits so that the comparison holds to the last bit and not to a rounded decimal.
    EXPECT_EQ(piecewise.endTime[2], std::bit_cast<float>(0x3F8147AEu));
    EXPECT_EQ(piecewise.coefficients[0].d, 2.0f);
    EXPECT_EQ(piecewise.coefficients[2].d, 6.0f);
    EXPECT_EQ(piecewise.coefficients[2].a, 0.0f);
}

TEST(PolynomialCurves, IntegralsOfConstantsAndTheirRanges)
{
    SplitCubicCurve one;
    one.SetConstant(1.0f);
    // Integrate and DoubleIntegrate rewrite the coefficients in place, so each works on its own
    // copy, and each result must be read with the matching evaluator. For the constant 1 these are
    // t and t * t / 2.
    SplitCubicCurve once = one, twice = one;
    once.Integrate();
    twice.DoubleIntegrate();
    EXPECT_FLOAT_EQ(once.EvaluateIntegral(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(twice.EvaluateDoubleIntegral(1.0f), 0.5f);

    PiecewiseCubicCurve pOnce, pTwice;
    pOnce.Build(Curve({Keyframe(0, 1), Keyframe(1, 1)}), 1.0f);
    pTwice = pOnce;
    pOnce.Integrate();
    pTwice.DoubleIntegrate();
    EXPECT_FLOAT_EQ(pOnce.EvaluateIntegral(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(pTwice.EvaluateDoubleIntegral(1.0f), 0.5f);
    // Past the end of the curve the integral keeps its value at time 1 and does not grow to 2.
    EXPECT_EQ(pOnce.EvaluateIntegral(2.0f), 1.0f);

    SplitCubicCurve minusOne;
    minusOne.SetConstant(-1.0f);
    minusOne.Integrate();
    float lo, hi;
    // The range is read after Integrate. It includes the start of the integral, which is 0, so the
    // upper end is exactly 0 although the integral falls to -1.
    minusOne.GetIntegralRange(lo, hi);
    EXPECT_FLOAT_EQ(lo, -1.0f);
    EXPECT_EQ(hi, 0.0f);

    // A curve through zero: the integral of 1 - 2t peaks at t = 0.5 (0.25) and ends at 0.
    SplitCubicCurve line;
    // The integral is t - t * t, which is 0 at both ends. A range taken from the ends alone would
    // miss the 0.25 in the middle.
    ASSERT_TRUE(line.Build(Curve({SlopedKey(0, 1, -2), SlopedKey(1, -1, -2)}), 1.0f));
    line.Integrate();
    line.GetIntegralRange(lo, hi);
    EXPECT_NEAR(hi, 0.25f, 1e-6f);
    EXPECT_NEAR(lo, 0.0f, 1e-6f);
}

TEST(SolveCubic, QuadraticAndDegenerateCases)
{
    double roots[3];
    // Without any x term the equation 5 = 0 has no solution, and the count is 0.
    EXPECT_EQ(SolveCubic(0, 0, 0, 5, roots), 0);
    // A zero cubic term drops to the quadratic x * x - 1, whose roots come out exactly and in this
    // order.
    ASSERT_EQ(SolveCubic(0, 1, 0, -1, roots), 2);
    EXPECT_EQ(roots[0], 1.0);
    EXPECT_EQ(roots[1], -1.0);
    // (x - 1)(x - 2)(x - 3): the deflated quadratic gives the other two.
    const int n = SolveCubic(1, -6, 11, -6, roots);
    ASSERT_EQ(n, 3);
    // Sorted because the check is on the set of roots and not on the order the solver finds them
    // in.
    std::vector<double> found(roots, roots + 3);
    std::sort(found.begin(), found.end());
    EXPECT_NEAR(found[0], 1.0, 1e-3);
    EXPECT_NEAR(found[1], 2.0, 1e-3);
    EXPECT_NEAR(found[2], 3.0, 1e-3);
}

TEST(MinMaxCurve, EvaluationByState)
{
    MinMaxCurve curve;
    // A new curve is the constant 1, whatever the time and the random value.
    EXPECT_EQ(curve.Evaluate(0.3f, 0.9f), 1.0f);
    curve.scalar = 3.0f;
    float lo, hi;
    curve.GetRange(lo, hi);
    EXPECT_EQ(lo, 3.0f);
    EXPECT_EQ(hi, 3.0f);

    curve.minMaxState = kMinMaxTwoScalars;
    // The second keys, 100 and -100, would show at time 0.9 if the curves were sampled. The random
    // value goes from the lower scalar, 2 * 3 = 6, to the upper, 4 * 3 = 12.
    curve.maxCurve = Curve({Keyframe(0, 4), Keyframe(1, 100)});
    curve.minCurve = Curve({Keyframe(0, 2), Keyframe(1, -100)});
    // The first key of each, times the scalar, whatever else the curves hold.
    EXPECT_FLOAT_EQ(curve.Evaluate(0.9f, 0.0f), 6.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.9f, 1.0f), 12.0f);

    curve.minMaxState = kMinMaxTwoCurves;
    curve.scalar = 1.0f;
    curve.isOptimized = curve.BuildOptimizedCurves(1.0f, kMinMaxTwoCurves);
    ASSERT_TRUE(curve.isOptimized);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.0f, 0.0f), 2.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.0f, 1.0f), 4.0f);

    curve.minMaxState = kMinMaxCurve;
    curve.isOptimized = curve.BuildOptimizedCurves(1.0f, kMinMaxCurve);
    // With one curve the random value has no effect.
    EXPECT_EQ(curve.Evaluate(0.5f, 0.0f), curve.Evaluate(0.5f, 1.0f));
    const float before = curve.maxOptimized.segments[0].c;
    // The scalar is part of the optimized coefficients, so SetScalar has to bring them along and
    // keep the optimized form in use.
    curve.SetScalar(2.0f);
    EXPECT_TRUE(curve.isOptimized);
    EXPECT_EQ(curve.maxOptimized.segments[0].c, 2.0f * before);
}

TEST(MinMaxCurve, ALongLowerCurveMattersOnlyInTheTwoCurveStates)
{
    MinMaxCurve curve;
    // Five keys do not fit the split form, so building fails where the lower curve is used. In the
    // single curve state it is not looked at.
    curve.minCurve = ZigZag(5);
    curve.minMaxState = kMinMaxTwoCurves;
    EXPECT_FALSE(curve.BuildOptimizedCurves(1.0f, kMinMaxTwoCurves));
    curve.minMaxState = kMinMaxCurve;
    EXPECT_TRUE(curve.BuildOptimizedCurves(1.0f, kMinMaxCurve));
}

TEST(ParticleColour, Lerp8AndTimes)
{
    // 255 * 128 / 256 is 127.5, rounded down to 127 in each of the four channels. The factor runs
    // from 0 to 256, and both ends return their colour exactly.
    EXPECT_EQ(Lerp8(0x00000000u, 0xFFFFFFFFu, 128), 0x7F7F7F7Fu);
    EXPECT_EQ(Lerp8(0x12345678u, 0xFFFFFFFFu, 0), 0x12345678u);
    EXPECT_EQ(Lerp8(0x12345678u, 0xCAFEBABEu, 256), 0xCAFEBABEu);
    // Downward channels round toward minus infinity: 200 + floor(-100 * 3 / 256) = 198.
    EXPECT_EQ(Lerp8(200, 100, 3) & 0xFF, 198u);
    // Times outside 0 to 1 are clamped first. Unclamped, 1.2 would not fit in 16 bits.
    EXPECT_EQ(NormalizedTimeTo16(1.2f), 65535u);
    EXPECT_EQ(NormalizedTimeTo16(-0.5f), 0u);
    EXPECT_EQ(NormalizedTimeTo16(0.5f), 32768u);
    // White has to be a true identity: a plain x * 255 / 256 rounded down would turn 0x80 into
    // 0x7F.
    EXPECT_EQ(ModulateColor(0x80FF4020u, 0xFFFFFFFFu), 0x80FF4020u);
    EXPECT_EQ(ModulateColor(0x80FF4020u, 0u), 0u);
}

TEST(MinMaxGradient, BlackToWhiteAtTheMiddleAndItsKeyTable)
{
    MinMaxGradient gradient;
    gradient.maxGradient = BlackToWhite();
    gradient.minMaxState = kMinMaxGradientGradient;
    EXPECT_EQ(ColorRGBA32(gradient.Evaluate(32768, 0)), ColorRGBA32(127, 127, 127, 255));

    // Alpha keys at 0, 0.5 and 1 beside colour keys at 0 and 1: three merged times.
    const GradientNEW::ColorKey colours[2] = {{ColorRGBAf(0, 0, 0, 1), 0.0f}, {ColorRGBAf(1, 1, 1, 1), 1.0f}};
    const GradientNEW::AlphaKey alphas[3] = {{1.0f, 0.0f}, {0.0f, 0.5f}, {1.0f, 1.0f}};
    gradient.maxGradient.SetKeys(colours, 2, alphas, 3);
    GradientKeyTable upper, lower;
    gradient.BuildKeyTables(upper, lower);
    ASSERT_EQ(upper.keyCount, 3u);
    // The colour at the added time 0.5 is interpolated, since only the alpha has a key there.
    EXPECT_EQ(upper.times[1], 32768u);
    // The table form may differ from the direct one by a unit in a channel.
    const ColorRGBA32 direct(gradient.Evaluate(16384, 0));
    // A quarter of the way along the gradient is halfway through the table's first segment. The
    // two forms interpolate over different spans, so their rounding can differ.
    const ColorRGBA32 table(EvaluateKeyTable(upper, 16384));
    EXPECT_NEAR(direct.r, table.r, 1);
    EXPECT_NEAR(direct.a, table.a, 1);

    gradient.minMaxState = kMinMaxGradientTwoColors;
    gradient.minColor = ColorRGBA32(0, 0, 0, 0);
    gradient.maxColor = ColorRGBA32(255, 255, 255, 255);
    // Here the second argument blends the two colours, and alpha is blended like the other
    // channels.
    EXPECT_EQ(ColorRGBA32(gradient.Evaluate(0, 128)), ColorRGBA32(127, 127, 127, 127));
    // Equal ends leave a difference of 0 in each channel, so no factor may shift the colour by
    // rounding.
    gradient.minColor = gradient.maxColor = ColorRGBA32(10, 20, 30, 40);
    EXPECT_EQ(ColorRGBA32(gradient.Evaluate(0, 77)), ColorRGBA32(10, 20, 30, 40));
}
