// Keyframe curves: evaluation against a numpy Hermite reference in every wrap
// mode, the segment cache, key editing and the index lookups.
#include <cmath>
#include <gtest/gtest.h>
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/MathConstants.h"
#include "tests/Runtime/Core/Math/MathReferenceTables.inc"
#include "tests/Runtime/Core/Math/MathTestUtilities.h"

namespace
{
// Checks keyframe curves by building small ones with explicit slopes and comparing the results
// with a reference table, hand-worked numbers or another way of evaluating the same curve.
// Evaluate fills a segment cache as it goes, and several tests read that cache back to see which
// time span it covers, so the order of calls matters in them. EvaluateClamp is checked through its
// own cache getter, and EvaluateWithoutCache serves as a comparison. The last tests cover vector
// and quaternion curves and the helpers for stepped segments.
AnimationCurve::Keyframe Key(float time, float value, float inSlope, float outSlope)
{
    AnimationCurve::Keyframe k(time, value);
    k.inSlope = inSlope;
    k.outSlope = outSlope;
    return k;
}

AnimationCurve FromCase(const CurveCase& c)
{
    AnimationCurve curve;
    for (int i = 0; i < c.keyCount; ++i)
        curve.AddKey(Key(c.keys[i][0], c.keys[i][1], c.keys[i][2], c.keys[i][3]));
    // The stored codes are set directly: the table speaks in stored codes.
    const int toPublic[3] = {kWrapModePingPong, kWrapModeLoop, kWrapModeClampForever};
    // The table's code is used as the array index, so it must be 0, 1 or 2; code 1, for example,
    // selects kWrapModeLoop.
    curve.SetPreInfinity(toPublic[c.preInfinity]);
    curve.SetPostInfinity(toPublic[c.postInfinity]);
    return curve;
}

// Rises from 0 at time 0 to 1 at endTime. Only the two slopes facing the segment are parameters;
// the outer ones are 0 because no segment uses them. Both ends get the same wrap mode.
AnimationCurve TwoKeys(float outSlope0, float inSlope1, int wrap = kWrapModeClampForever, float endTime = 1.0f)
{
    AnimationCurve curve;
    curve.AddKey(Key(0, 0, 0, outSlope0));
    curve.AddKey(Key(endTime, 1, inSlope1, 0));
    curve.SetPreInfinity(wrap);
    curve.SetPostInfinity(wrap);
    return curve;
}

TEST(AnimationCurveTest, EvaluateMatchesReferenceInEveryWrapMode)
{
    for (const CurveCase& c : kCurveCases)
    {
        AnimationCurve sequential = FromCase(c);
        AnimationCurve shuffled = FromCase(c);
        for (int s = 0; s < 40; ++s)
        {
            const float t = c.samples[s][0];
            const float expected = c.samples[s][1];
            // Samples come in increasing time, so this walks the cache forwards.
            EXPECT_NEAR(sequential.Evaluate(t), expected, 2e-4f)
                << "t " << t << " pre " << c.preInfinity << " post " << c.postInfinity;
            EXPECT_NEAR(sequential.EvaluateWithoutCache(t), expected, 2e-4f) << "t " << t;
            // 17 and 40 share no factor, so this visits all 40 samples once in jumping order (0,
            // 17, 34, 11, ...) and makes the cache move both backwards and forwards.
            const int other = (s * 17) % 40;
            EXPECT_NEAR(shuffled.Evaluate(c.samples[other][0]), c.samples[other][1], 2e-4f);
        }
    }
}

TEST(AnimationCurveTest, CachedAndUncachedEvaluationAgree)
{
    for (const CurveCase& c : kCurveCases)
    {
        AnimationCurve cached = FromCase(c);
        for (int s = 0; s < 40; ++s)
        {
            const float t = c.samples[s][0];
            const float first = cached.Evaluate(t);
            // A second call at the same time is a cache hit and must give the same bits.
            EXPECT_EQ(FloatBits(cached.Evaluate(t)), FloatBits(first));
            // A fresh cache may cover a different repeat period: equal up to rounding.
            AnimationCurve fresh = FromCase(c);
            EXPECT_NEAR(fresh.Evaluate(t), first, 1e-5f);
        }
    }
}

TEST(AnimationCurveTest, HermiteBasics)
{
    AnimationCurve linear = TwoKeys(1, 1);
    EXPECT_FLOAT_EQ(linear.Evaluate(0.5f), 0.5f);
    AnimationCurve flat = TwoKeys(0, 0);
    // With both slopes 0 the cubic is 3t^2 - 2t^3, which at 0.25 is 0.1875 - 0.03125 = 0.15625.
    EXPECT_FLOAT_EQ(flat.Evaluate(0.25f), 0.15625f);
    EXPECT_FLOAT_EQ(flat.EvaluateWithoutCache(0.25f), 0.15625f);

    AnimationCurve empty;
    EXPECT_EQ(empty.Evaluate(3.0f), 0.0f);
    AnimationCurve single;
    single.AddKey(Key(2, 7, 0, 0));
    // One key forms no segment, so its value is returned even for a time well before it.
    EXPECT_EQ(single.Evaluate(-5.0f), 7.0f);
}

TEST(AnimationCurveTest, CloseKeysUseMinimumSegmentWidth)
{
    AnimationCurve curve;
    curve.AddKey(Key(0.0f, 0.0f, 0.0f, 0.0f));
    // The gap of 0.00001 is below the minimum width of 0.0001. With that minimum c1 is 3e8; the
    // real gap would give 3e10.
    curve.AddKey(Key(0.00001f, 1.0f, 0.0f, 0.0f));
    curve.Evaluate(0.000005f);
    const AnimationCurve::Cache& cache = curve.GetCache();
    // dx is 0.0001, so c1 = 3 dy / dx^2 and c0 = -2 dy / dx^3.
    EXPECT_NEAR(cache.coeff[1], 3.0f / (0.0001f * 0.0001f), 1.0f);
    EXPECT_NEAR(cache.coeff[0], -2.0f / (0.0001f * 0.0001f * 0.0001f), 1e5f);
    // Only the width used for the coefficients is widened; the cached span keeps the real key
    // times.
    EXPECT_EQ(cache.time, 0.0f);
    EXPECT_EQ(cache.timeEnd, 0.00001f);
}

TEST(AnimationCurveTest, SteppedSegmentsHoldTheLeftValue)
{
    AnimationCurve curve;
    // An infinite out slope marks the segment from 0 to 1 as stepped.
    curve.AddKey(Key(0, 2, 0, kInfinity));
    curve.AddKey(Key(1, 5, 0, 0));
    curve.AddKey(Key(2, -1, 0, 0));
    for (float t : {0.0f, 0.5f, 0.999f})
    {
        EXPECT_EQ(curve.Evaluate(t), 2.0f);
        EXPECT_EQ(curve.EvaluateClamp(t), 2.0f);
        EXPECT_EQ(curve.EvaluateWithoutCache(t), 2.0f);
    }
    // A key's own time already belongs to the next segment, so the step ends exactly at 1.
    EXPECT_EQ(curve.Evaluate(1.0f), 5.0f);
}

TEST(AnimationCurveTest, RepeatWraps)
{
    AnimationCurve curve = TwoKeys(0.3f, -0.7f, kWrapModeLoop, 2.0f);
    EXPECT_EQ(curve.GetPreInfinityInternal(), kInternalRepeat);
    const float atOne = curve.EvaluateWithoutCache(1.0f);
    // The curve is 2 long, so 5 wraps to 5 - 2 * 2 = 1.
    EXPECT_NEAR(curve.Evaluate(5.0f), atOne, 1e-6f);
    EXPECT_EQ(curve.Evaluate(2.0f), 0.0f); // exactly at the last key: the first key's value
    // Times before the first key wrap from the end: -0.5 + 2 = 1.5.
    EXPECT_NEAR(curve.Evaluate(-0.5f), curve.EvaluateWithoutCache(1.5f), 1e-6f);

    // The repeat cache covers the actual time: the next nearby call is a hit.
    curve.Evaluate(4.25f);
    EXPECT_FLOAT_EQ(curve.GetCache().time, 4.0f);
    EXPECT_FLOAT_EQ(curve.GetCache().timeEnd, 6.0f);
}

TEST(AnimationCurveTest, PingPongMirrors)
{
    AnimationCurve curve = TwoKeys(0.3f, -0.7f, kWrapModePingPong, 2.0f);
    // At the last key ping-pong gives the last value, where a loop gives the first.
    EXPECT_EQ(curve.Evaluate(2.0f), 1.0f);
    EXPECT_NEAR(curve.Evaluate(3.0f), curve.Evaluate(1.0f), 1e-6f);
    // There and back takes 4, so 5 is the same point as 1, and 3 mirrors to 4 - 3 = 1.
    EXPECT_NEAR(curve.Evaluate(5.0f), curve.Evaluate(1.0f), 1e-6f);
    EXPECT_NEAR(curve.Evaluate(-0.5f), curve.Evaluate(0.5f), 1e-6f);
    EXPECT_FLOAT_EQ(curve.WrapTime(5.0f), 1.0f);
    EXPECT_FLOAT_EQ(curve.WrapTime(-0.5f), 0.5f);
}

TEST(AnimationCurveTest, ClampServesTheWholeRangeBeforeTheFirstKeyFromTheCache)
{
    AnimationCurve curve;
    curve.AddKey(Key(1, 3, 0, 0));
    curve.AddKey(Key(2, 4, 0, 0));
    EXPECT_EQ(curve.Evaluate(0.0f), 3.0f);
    EXPECT_EQ(curve.GetCache().time, -1000.0f);
    EXPECT_EQ(curve.GetCache().timeEnd, 1.0f);
    EXPECT_EQ(curve.Evaluate(-999.0f), 3.0f);
    EXPECT_EQ(curve.GetCache().time, -1000.0f); // a hit: nothing recomputed
    EXPECT_EQ(curve.Evaluate(0.9999f), 3.0f);
    EXPECT_EQ(curve.GetCache().time, -1000.0f);

    // The cached span after the end starts at the last key and has no upper bound, so 1e9 below
    // still falls inside it.
    EXPECT_EQ(curve.Evaluate(2.0f), 4.0f); // at the last key: after-the-end clamp
    EXPECT_EQ(curve.GetCache().time, 2.0f);
    EXPECT_EQ(curve.GetCache().timeEnd, kInfinity);
    EXPECT_EQ(curve.Evaluate(1e9f), 4.0f);
}

TEST(AnimationCurveTest, EvaluateClampIgnoresWrapModes)
{
    AnimationCurve curve = TwoKeys(1, 1, kWrapModeLoop, 1.0f);
    EXPECT_EQ(curve.EvaluateClamp(-3.0f), 0.0f);
    // Looping would take 7 back to time 0 and give 0, so the 1 here shows that the wrap mode is
    // ignored.
    EXPECT_EQ(curve.EvaluateClamp(7.0f), 1.0f);
    EXPECT_FLOAT_EQ(curve.EvaluateClamp(0.5f), 0.5f);
    EXPECT_EQ(curve.GetClampCache().index, 0);
}

TEST(AnimationCurveTest, AddKeyRemoveKeysAndScaleTime)
{
    AnimationCurve curve = TwoKeys(1, 1);
    // A key at an existing time is refused with -1 and the old key keeps its value.
    EXPECT_EQ(curve.AddKey(Key(1.0f, 9, 0, 0)), -1);
    EXPECT_EQ(curve.GetKeyCount(), 2);
    EXPECT_EQ(curve.GetKey(1).value, 1.0f);
    // AddKey returns the index where the key landed. After these three calls the times are -1, 0,
    // 0.5, 1 and 3.
    EXPECT_EQ(curve.AddKey(Key(-1.0f, 5, 0, 0)), 0);
    EXPECT_EQ(curve.AddKey(Key(0.5f, 5, 0, 0)), 2);
    EXPECT_EQ(curve.AddKey(Key(3.0f, 5, 0, 0)), 4);
    // The range is half-open and the result is the number of keys left. The three calls take out
    // -1, 0.5 and 3, which brings back the two keys the scaling checks expect.
    EXPECT_EQ(curve.RemoveKeys(0, 1), 4);
    EXPECT_EQ(curve.RemoveKeys(1, 2), 3);
    EXPECT_EQ(curve.RemoveKeys(2, 3), 2);

    // Fills the cache first, so that its reset by ScaleTime can be seen.
    curve.Evaluate(0.5f);
    curve.ScaleTime(2.0f);
    EXPECT_EQ(curve.GetCache().time, kInfinity); // invalidated
    EXPECT_EQ(curve.GetKey(1).time, 2.0f);
    // Doubling the time halves the slopes from 1 to 0.5, which keeps the shape: the middle, now at
    // 1, is still 0.5.
    EXPECT_EQ(curve.GetKey(0).outSlope, 0.5f);
    EXPECT_EQ(curve.GetKey(1).inSlope, 0.5f);
    EXPECT_FLOAT_EQ(curve.Evaluate(1.0f), 0.5f);

    float first, last;
    curve.GetRange(first, last);
    EXPECT_EQ(first, 0.0f);
    EXPECT_EQ(last, 2.0f);
    AnimationCurve empty;
    empty.GetRange(first, last);
    // An empty curve gives a reversed range, with first above last.
    EXPECT_EQ(first, kInfinity);
    EXPECT_EQ(last, -kInfinity);
}

TEST(AnimationCurveTest, WrapModesConvertOnTheWayInAndOut)
{
    struct Case
    {
        // Public modes 0, 1 and 8 are all stored as 2 and read back as 8, so a mode set as 0 or 1
        // doesn't come back unchanged.
        int publicMode, stored, readBack;
    };
    const Case cases[] = {{2, 1, 2}, {4, 0, 4}, {0, 2, 8}, {1, 2, 8}, {8, 2, 8}};
    for (const Case& c : cases)
    {
        AnimationCurve curve;
        curve.SetPreInfinity(c.publicMode);
        curve.SetPostInfinity(c.publicMode);
        EXPECT_EQ(curve.GetPreInfinityInternal(), c.stored);
        EXPECT_EQ(curve.GetPreInfinity(), c.readBack);
        EXPECT_EQ(curve.GetPostInfinity(), c.readBack);
    }
}

TEST(AnimationCurveTest, IndexLookups)
{
    AnimationCurve curve;
    for (int i = 0; i < 8; ++i)
        curve.AddKey(Key(float(i), 0, 0, 0));
    EXPECT_EQ(curve.FindIndex(0.0f), -1);
    EXPECT_EQ(curve.FindIndex(7.0f), -1);
    EXPECT_EQ(curve.FindIndex(-1.0f), -1);
    EXPECT_EQ(curve.FindIndex(0.5f), 0);
    // A time exactly on a key counts to the segment on its left, while FindIndexForSampling below
    // puts the same 3.0 between keys 3 and 4.
    EXPECT_EQ(curve.FindIndex(3.0f), 2);
    EXPECT_EQ(curve.FindIndex(6.5f), 6);

    // A hint is only a starting guess, so near, far and absent ones must give the same index; 3.25
    // gives 4 - 1 = 3.
    for (int hint : {-1, 0, 2, 5, 7})
        for (float t : {0.5f, 2.5f, 3.25f, 4.75f, 6.9f})
            EXPECT_EQ(curve.FindIndexWithHint(hint, t), std::min(int(std::ceil(t)) - 1, 6)) << hint << " " << t;

    AnimationCurve::Cache cache;
    int lhs = -1, rhs = -1;
    for (int guess : {0, 3, 7})
    {
        cache.index = guess;
        curve.FindIndexForSampling(cache, 4.5f, lhs, rhs);
        EXPECT_EQ(lhs, 4);
        EXPECT_EQ(rhs, 5);
        curve.FindIndexForSampling(cache, 9.0f, lhs, rhs);
        // Past the last key there is no segment, so both sides name the last key.
        EXPECT_EQ(lhs, 7);
        EXPECT_EQ(rhs, 7);
        curve.FindIndexForSampling(cache, 3.0f, lhs, rhs);
        EXPECT_EQ(lhs, 3);
        EXPECT_EQ(rhs, 4);
    }
}

TEST(AnimationCurveTest, VectorAndQuaternionCurves)
{
    AnimationCurveVec3 position;
    KeyframeTpl<Vector3f> a(0.0f, Vector3f(0, 0, 0)), b(1.0f, Vector3f(1, 2, 3));
    a.outSlope = Vector3f(1, kInfinity, 3);
    b.inSlope = Vector3f(1, 0, 3);
    position.AddKey(a);
    position.AddKey(b);
    const Vector3f mid = position.EvaluateClamp(0.5f);
    EXPECT_FLOAT_EQ(mid.x, 0.5f);
    EXPECT_EQ(mid.y, 0.0f); // only y is stepped
    EXPECT_FLOAT_EQ(mid.z, 1.5f);

    AnimationCurveQuat rotation;
    KeyframeTpl<Quaternionf> q0(0.0f, Quaternionf(0, 0, 0, 1)), q1(1.0f, Quaternionf(0, 0, 1, 0));
    q0.outSlope = Quaternionf(0, 0, 0, 0);
    q1.inSlope = Quaternionf(0, 0, 0, 0);
    rotation.AddKey(q0);
    rotation.AddKey(q1);
    const Quaternionf half = rotation.EvaluateClamp(0.5f);
    // The component-wise cubic, not renormalised.
    EXPECT_FLOAT_EQ(half.z, 0.5f);
    EXPECT_FLOAT_EQ(half.w, 0.5f);
    // Two components of 0.5 give a length of sqrt(0.5), not 1.
    EXPECT_NEAR(Magnitude(half), 0.70710677f, 1e-6f);

    q0.outSlope = Quaternionf(0, kInfinity, 0, 0);
    // Empties the curve, since keys at times 0 and 1 would otherwise be refused as duplicates.
    rotation.Assign(nullptr, nullptr);
    rotation.AddKey(q0);
    rotation.AddKey(q1);
    EXPECT_EQ(rotation.EvaluateClamp(0.5f), Quaternionf(0, 0, 0, 1)); // stepped whole
}

TEST(AnimationCurveTest, SteppedHelpersForSamplers)
{
    KeyframeTpl<Vector3f> k0(0.0f, Vector3f(1, 2, 3)), k1(1.0f, Vector3f(4, 5, 6));
    k0.outSlope = Vector3f(0, kInfinity, 0);
    Vector3f value(9, 9, 9), tangent(7, 7, 7);
    HandleSteppedCurve(k0, k1, value);
    HandleSteppedTangent(k0, k1, tangent);
    // Only the stepped component is overwritten with the left key's value; the others keep what
    // the caller had.
    EXPECT_EQ(value, Vector3f(9, 2, 9));
    EXPECT_EQ(tangent, Vector3f(7, kInfinity, 7));

    KeyframeTpl<Quaternionf> q0(0.0f, Quaternionf(1, 2, 3, 4)), q1(1.0f, Quaternionf(0, 0, 0, 1));
    // An infinite in slope on the right key marks a step as well.
    q1.inSlope = Quaternionf(0, 0, kInfinity, 0);
    Quaternionf qValue(9, 9, 9, 9), qTangent(7, 7, 7, 7);
    HandleSteppedCurve(q0, q1, qValue);
    HandleSteppedTangent(q0, q1, qTangent);
    // For quaternions the value is taken whole from the left key, while the tangent is still
    // changed per component.
    EXPECT_EQ(qValue, Quaternionf(1, 2, 3, 4));
    EXPECT_EQ(qTangent, Quaternionf(7, 7, kInfinity, 7));

    KeyframeTpl<float> f0(0.0f, 3.0f), f1(1.0f, 4.0f);
    float fValue = 8.0f;
    HandleSteppedCurve(f0, f1, fValue);
    // Neither key is stepped, so the value stays as it was.
    EXPECT_EQ(fValue, 8.0f);
}
}
