// Curve editing: script keys, range cuts, loop keys, clip SetCurve merging and
// quaternion continuity.
#include "Runtime/Animation/CurveEditing.h"
#include "tests/Runtime/Animation/AnimationTestEnvironment.h"
#include "tests/Support/LogCapture.h"

namespace
{
class CurveEditingTest : public AnimationTest
{
};

// Each pair is a key's time and value; the keys come from the fixture's LinearCurve, so the plain
// TEST cases can build curves without deriving from the fixture.
AnimationCurve Curve(const std::vector<std::pair<float, float>>& keys) { return AnimationTest::LinearCurve(keys); }
}

// A second key at an occupied time is refused with -1, and the old value 1 stays instead of 5. A
// key at a free time returns the index where it lands, here 1, because 0.5 sorts between 0 and 1.
TEST(CurveKeyEditingTest, AddKeyAtAUsedTimeGivesMinusOneAndChangesNothing)
{
    AnimationCurve curve = Curve({{0.0f, 0.0f}, {1.0f, 1.0f}});
    EXPECT_EQ(AddKeySmoothTangents(curve, 1.0f, 5.0f), -1);
    ASSERT_EQ(curve.GetKeyCount(), 2);
    EXPECT_EQ(curve.GetKey(1).value, 1.0f);

    EXPECT_EQ(AddKeySmoothTangents(curve, 0.5f, 2.0f), 1);
    ASSERT_EQ(curve.GetKeyCount(), 3);
    // Neighbours smoothed with weight 0: ends take their segment's gradient.
    EXPECT_FLOAT_EQ(curve.GetKey(0).outSlope, 4.0f);
    // The new key (0.5, 2) splits the line in two: 2 / 0.5 = 4 before it and (1 - 2) / 0.5 = -2
    // after it. The end keys take those gradients, and the new key gets their equal mix, 1.
    EXPECT_FLOAT_EQ(curve.GetKey(2).inSlope, -2.0f);
    EXPECT_FLOAT_EQ(curve.GetKey(1).inSlope, 0.5f * -2.0f + 0.5f * 4.0f);
}

// A move that lands almost on another key would leave two keys at practically one time. Here
// 2.000001 is too close to the key at 2, so the key stays at 1 but still takes the new value 7.
TEST(CurveKeyEditingTest, MoveKeyNextToAnotherKeepsTheOldTime)
{
    AnimationCurve curve = Curve({{0.0f, 0.0f}, {1.0f, 1.0f}, {2.0f, 2.0f}});
    EXPECT_EQ(MoveKey(curve, 1, Keyframe(2.000001f, 7.0f)), 1);
    EXPECT_FLOAT_EQ(curve.GetKey(1).time, 1.0f);
    EXPECT_FLOAT_EQ(curve.GetKey(1).value, 7.0f);
    // 1.5 is clear of both neighbours, so time and value both change this time. An index past the
    // last key, such as 9 in a curve of three, gives -1.
    EXPECT_EQ(MoveKey(curve, 1, Keyframe(1.5f, 3.0f)), 1);
    EXPECT_FLOAT_EQ(curve.GetKey(1).time, 1.5f);
    EXPECT_EQ(MoveKey(curve, 9, Keyframe(1.5f, 3.0f)), -1);
}

// Keys are cut from the part of the range that overlaps the curve, but times are shifted by the
// begin as the caller passed it. For -1 .. 0.5 the keys at 0 and 0.5 become 1 and 1.5, so the
// result need not start at 0. An empty range copies nothing and returns false.
TEST(CurveKeyEditingTest, ExtractCurveRangeClampsTheEndsButSubtractsTheBegin)
{
    struct Case
    {
        float begin, end;
        bool copied;
        std::vector<float> times;
    };
    const AnimationCurve source = Curve({{0.0f, 0.0f}, {1.0f, 2.0f}, {2.0f, 0.0f}});
    // In the last case the begin 1.0005 lies so close to the key at 1 that this key is used as it
    // is, rather than a new one at the cut. It ends up at 1 - 1.0005 = -0.0005, a slightly
    // negative time, and the end is clamped from 3 to 2.
    const Case cases[] = {
        {0.5f, 0.5f, false, {}},
        {-1.0f, 0.5f, true, {1.0f, 1.5f}},
        {0.0f, 2.0f, true, {0.0f, 1.0f, 2.0f}},
        {0.5f, 1.5f, true, {0.0f, 0.5f, 1.0f}},
        {1.0005f, 3.0f, true, {-0.0005f, 0.9995f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.begin << " .. " << c.end);
        AnimationCurve cut;
        EXPECT_EQ(ExtractCurveRange(source, cut, c.begin, c.end), c.copied);
        ASSERT_EQ(size_t(cut.GetKeyCount()), c.times.size());
        // The tolerance has to stay well below 0.0005, or a first key at 0 would pass for the
        // expected -0.0005.
        for (size_t i = 0; i < c.times.size(); ++i)
            EXPECT_NEAR(cut.GetKey(int(i)).time, c.times[i], 1e-6f);
    }
    // A cut end inside a segment gets the Hermite value and one slope for both sides.
    AnimationCurve cut;
    ASSERT_TRUE(ExtractCurveRange(source, cut, 0.5f, 1.5f));
    EXPECT_FLOAT_EQ(cut.GetKey(0).value, source.EvaluateWithoutCache(0.5f));
    EXPECT_EQ(cut.GetKey(0).inSlope, cut.GetKey(0).outSlope);
}

TEST_F(CurveEditingTest, PositionComponentsMergeIntoOneCurve)
{
    AnimationClip& clip = MakeClip("merge");
    AnimationCurve x = Curve({{0.0f, 0.0f}, {1.0f, 2.0f}});
    AnimationCurve y = Curve({{0.5f, 3.0f}});
    clip.SetCurve("Arm", kClassTransform, PPtr<MonoScript>(), "localPosition.x", &x);
    clip.SetCurve("Arm", kClassTransform, PPtr<MonoScript>(), "localPosition.y", &y);
    ASSERT_EQ(clip.GetPositionCurves().size(), 1u);
    const AnimationCurveVec3& merged = clip.GetPositionCurves()[0].curve;
    ASSERT_EQ(merged.GetKeyCount(), 3);
    const float times[] = {0.0f, 0.5f, 1.0f};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(merged.GetKey(i).time, times[i]);
        EXPECT_FLOAT_EQ(merged.GetKey(i).value.y, 3.0f);
        EXPECT_FLOAT_EQ(merged.GetKey(i).inSlope.y, 0.0f);
    }
    EXPECT_FLOAT_EQ(merged.GetKey(1).value.x, x.EvaluateWithoutCache(0.5f));
    EXPECT_TRUE(clip.GetFloatCurves().empty());
}

// Position on a Transform goes to the position curves, with or without the m_ prefix. On a
// RectTransform rotation still goes to the rotation curves, but localPosition.x becomes a float
// curve. Setting m_Intensity twice replaces the first curve, which leaves two float curves, not
// three.
TEST_F(CurveEditingTest, SetCurveRoutesByClassAndPropertyName)
{
    AnimationClip& clip = MakeClip("routes");
    AnimationCurve curve = Curve({{0.0f, 0.0f}, {1.0f, 1.0f}, {2.0f, 0.0f}});
    clip.SetCurve("", kClassTransform, PPtr<MonoScript>(), "m_LocalPosition.z", &curve);
    clip.SetCurve("", kClassRectTransform, PPtr<MonoScript>(), "localRotation.x", &curve);
    clip.SetCurve("", kClassRectTransform, PPtr<MonoScript>(), "localPosition.x", &curve);
    clip.SetCurve("", kClassLight, PPtr<MonoScript>(), "m_Intensity", &curve);
    clip.SetCurve("", kClassLight, PPtr<MonoScript>(), "m_Intensity", &curve);
    ASSERT_EQ(clip.GetPositionCurves().size(), 1u);
    const AnimationCurveVec3& position = clip.GetPositionCurves()[0].curve;
    ASSERT_EQ(position.GetKeyCount(), 3);
    // Components that were never set stay 0, so only z follows the curve.
    EXPECT_EQ(position.GetKey(1).value, Vector3f(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(clip.GetRotationCurves().size(), 1u);
    ASSERT_EQ(clip.GetFloatCurves().size(), 2u);
    EXPECT_EQ(clip.GetFloatCurves()[0].classID, kClassRectTransform);
    EXPECT_EQ(clip.GetFloatCurves()[1].attribute, "m_Intensity");
}

TEST_F(CurveEditingTest, SetCurveRefusalsAndRemovals)
{
    AnimationClip& clip = MakeClip("refusals");
    AnimationCurve curve = Curve({{0.0f, 0.0f}, {1.0f, 1.0f}});
    LogCapture log;
    clip.SetCurve("", -1, PPtr<MonoScript>(), "m_Foo", &curve);
    EXPECT_TRUE(log.Contains("Can't assign curve because the type does not inherit from Component."));
    // The unknown suffix q is logged, yet the path keeps a rotation curve without keys, so code
    // that walks the rotation curves must cope with a key count of 0.
    clip.SetCurve("Leg", kClassTransform, PPtr<MonoScript>(), "localRotation.q", &curve);
    EXPECT_TRUE(log.Contains("Can't assign curve because localRotation.q is not a valid Transform property."));
    ASSERT_EQ(clip.GetRotationCurves().size(), 1u);
    EXPECT_EQ(clip.GetRotationCurves()[0].curve.GetKeyCount(), 0);
    clip.SetCurve("Leg", kClassTransform, PPtr<MonoScript>(), "localRotation.x", nullptr);
    EXPECT_TRUE(
        log.Contains("Can't remove individual animation rotation curve localRotation.x you must remove the "
                     "entire animation curve with m_LocalRotation."));
    // Rotation can only be removed as a whole: a null curve for localRotation.x is refused above,
    // while the name without a component drops the entry.
    clip.SetCurve("Leg", kClassTransform, PPtr<MonoScript>(), "localRotation", nullptr);
    EXPECT_TRUE(clip.GetRotationCurves().empty());

    // SetCurve depends on the clip's type at the time of the call. Once the clip is generic, even
    // a valid position curve is logged and dropped.
    clip.SetAnimationType(kGenericAnimationType);
    clip.SetCurve("", kClassTransform, PPtr<MonoScript>(), "localPosition.x", &curve);
    EXPECT_TRUE(log.Contains("Can't use AnimationClip::SetCurve at Runtime on non Legacy AnimationClips"));
    EXPECT_TRUE(clip.GetPositionCurves().empty());
}

// Quaternions q and -q are the same rotation, but interpolating between them takes a needless
// detour. The first key is compared with the last, so w = -1 becomes 1 here, and afterwards both
// keys have matching slopes on either side.
TEST_F(CurveEditingTest, EnsureQuaternionContinuityNegatesTheFirstKeyAgainstTheLast)
{
    AnimationClip& clip = MakeClip("turns");
    clip.GetRotationCurves().emplace_back();
    AnimationCurveQuat& curve = clip.GetRotationCurves()[0].curve;
    KeyframeTpl<Quaternionf> keys[2] = {KeyframeTpl<Quaternionf>(0.0f, Quaternionf(0.0f, 0.0f, 0.0f, -1.0f)),
                                        KeyframeTpl<Quaternionf>(1.0f, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f))};
    curve.Assign(keys, keys + 2);
    clip.EnsureQuaternionContinuity();
    EXPECT_EQ(curve.GetKey(0).value, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(curve.GetKey(i).inSlope, curve.GetKey(i).outSlope);
}

// A clip without content reports 0 .. 1. Otherwise the range spans the curves and events, and the
// length is the end time: keys at 1 and 3 give a length of 3, not 2.
TEST_F(CurveEditingTest, TimeRangeFromCurvesReferencesAndEvents)
{
    AnimationClip& clip = MakeClip("range");
    EXPECT_EQ(clip.GetTimeRange(), std::make_pair(0.0f, 1.0f));
    AnimationCurve curve = Curve({{1.0f, 0.0f}, {3.0f, 1.0f}});
    clip.SetCurve("", kClassLight, PPtr<MonoScript>(), "m_Intensity", &curve);
    EXPECT_EQ(clip.GetTimeRange(), std::make_pair(1.0f, 3.0f));
    EXPECT_FLOAT_EQ(clip.GetLength(), 3.0f);
    AnimationEvent late;
    late.time = 5.0f;
    clip.AddEvent(late);
    EXPECT_EQ(clip.GetTimeRange().second, 5.0f);
    // Clearing the curves leaves the events in place, so the range shrinks to the single event at
    // 5.
    clip.ClearCurves();
    EXPECT_EQ(clip.GetTimeRange(), std::make_pair(5.0f, 5.0f));
}
