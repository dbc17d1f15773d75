// Clip sampling and a two-layer controller against numpy's evaluation of the
// same keys (KinemoEvaluationReference.inc, by make_evaluation_reference.py).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include "Runtime/Animation/Kinemo/ClipSampling.h"
#include "tests/Runtime/Animation/Kinemo/EvaluationTestSupport.h"

namespace kinemo_test
{
namespace
{
#include "tests/Runtime/Animation/Kinemo/KinemoEvaluationReference.inc"

// Absolute bound against the stored tables. Where two results of the engine are compared with each
// other, the tests ask for more: exact equality or EXPECT_FLOAT_EQ.
const float kTolerance = 1e-5f;

// Keeps the curves and their keys in table order. Both tests rely on it: output c of a sample is
// compared with column c of the reference, and the bindings of the controller test name curves by
// index.
std::vector<DescribedClipCurve> CurvesOf(const ReferenceClip& clip)
{
    std::vector<DescribedClipCurve> curves;
    for (int c = 0; c < clip.curveCount; ++c)
    {
        const ReferenceCurve& reference = clip.curves[c];
        std::vector<DescribedCurveKey> keys;
        for (int k = 0; k < reference.keyCount; ++k)
            keys.push_back(
                DescribedCurveKey{reference.keys[k].time, reference.keys[k].value, reference.keys[k].in, reference.keys[k].out});
        curves.push_back(Curve(DescribedClipCurve::Part(reference.part), keys));
    }
    return curves;
}

// Each test gets a newly built clip and memory, so the read position and cached time of one test
// never reach the next.
class ReferenceSampling : public ::testing::Test
{
protected:
    ReferenceSampling()
        : m_Allocator(65536)
        , m_Muscle(MakeClip(m_Allocator, CurvesOf(kReferenceSamplingClip), 0.0f, kReferenceSamplingClip.length))
        , m_Memory(CreateClipMemory(m_Muscle->m_Clip.Get(), GetClipCurveCount(*m_Muscle), m_Allocator))
        , m_Values(size_t(kReferenceSamplingClip.curveCount))
    {
    }

    const Clip& TheClip() const { return *m_Muscle->m_Clip; }

    // Declaration order matters: members are initialised in this order, the clip is allocated from
    // m_Allocator, and the clip memory is made from the clip.
    memory::ChainedAllocator m_Allocator;
    ClipMuscleConstant* m_Muscle;
    ClipMemory* m_Memory;
    // One float per curve, sized up front because SampleClip receives only a bare pointer.
    std::vector<float> m_Values;
};

TEST_F(ReferenceSampling, StreamedDenseAndConstantCurvesEqualNumpy)
{
    const int count = kReferenceSamplingClip.curveCount;
    for (size_t i = 0; i < sizeof(kReferenceSampleTimes) / sizeof(float); ++i)
    {
        const float time = kReferenceSampleTimes[i];
        SampleClip(TheClip(), time, *m_Memory, m_Values.data());
        for (int c = 0; c < count; ++c)
        {
            EXPECT_NEAR(m_Values[size_t(c)], kReferenceSamples[i][c], kTolerance) << "time " << time << " curve " << c;
            // One curve at a time reads the same value.
            EXPECT_FLOAT_EQ(SampleClipCurve(TheClip(), time, *m_Memory, uint32_t(c)), m_Values[size_t(c)]);
        }
    }
}

TEST_F(ReferenceSampling, SameTimeReadsNoStreamAndEarlierTimeRewinds)
{
    // Fills the cache and moves the read position forward, so the two samples below have something
    // to keep or rewind.
    SampleClip(TheClip(), 1.2f, *m_Memory, m_Values.data());
    const std::vector<float> first = m_Values;
    const uint32_t position = m_Memory->m_ReadPosition;
    // The position is unsigned, so the EXPECT_LT after the rewind could not hold if it were 0
    // here.
    EXPECT_GT(position, 0u);
    // With the stream's keys spoiled, a second sample at the time still reads the cache.
    OffsetArray<uint32_t>& words = const_cast<OffsetArray<uint32_t>&>(TheClip().m_StreamedClip.data);
    std::vector<uint32_t> saved(words.begin(), words.end());
    // Touches words 0, 7, 14 and so on; XOR with a nonzero mask changes each of them.
    for (uint32_t w = 0; w < words.size; w += 7)
        words[w] ^= 0x5A5A5A5Au;
    SampleClip(TheClip(), 1.2f, *m_Memory, m_Values.data());
    // Exact equality, with no tolerance: the values must be the same floats, not a fresh
    // evaluation that comes close.
    EXPECT_EQ(m_Values, first);
    EXPECT_EQ(m_Memory->m_ReadPosition, position);
    // The keys must be back before the sample at 0.4, which goes back in time and reads the stream
    // again.
    std::copy(saved.begin(), saved.end(), words.begin());

    SampleClip(TheClip(), 0.4f, *m_Memory, m_Values.data());
    EXPECT_LT(m_Memory->m_ReadPosition, position);
    EXPECT_EQ(m_Memory->m_LastTime, 0.4f);
    const size_t at = 8; // 0.4 in the reference times
    // Guards the fixed index: if the table of times changes, the test stops here instead of
    // comparing with the wrong row.
    ASSERT_EQ(kReferenceSampleTimes[at], 0.4f);
    for (int c = 0; c < kReferenceSamplingClip.curveCount; ++c)
        EXPECT_NEAR(m_Values[size_t(c)], kReferenceSamples[at][c], kTolerance);
}

TEST(ReferenceController, TwoLayersOverNinetyFramesEqualNumpy)
{
    memory::ChainedAllocator allocator(65536);
    ConstantFactory f(&allocator);
    ValueArrayConstant* parameters = f.Parameters({{"Speed", kFloatValue}});
    // The thresholds pair with clips 0, 1 and 2 in order, so a Speed of 0.25 lies halfway between
    // clips 0 and 1.
    StateConstant* move = f.State("Move", {}, {f.Tree1d("Speed", {0.0f, 0.5f, 1.0f}, {0, 1, 2})});
    StateConstant* add = f.State("Add", {}, {f.SingleClip(3)});
    LayerConstant* base = f.Layer(0);
    LayerConstant* additive = f.Layer(1);
    additive->m_LayerBlendingMode = kLayerBlendingAdditive;
    additive->m_DefaultWeight = kReferenceAdditiveWeight;
    ControllerConstant* controller = f.Controller({base, additive}, {f.Machine({move}), f.Machine({add})}, parameters);

    ValueLayout layout = MakeValueLayout(allocator, {kPositionValue, kPositionValue, kQuaternionValue, kFloatValue});
    ValueArray& defaults = *layout.defaults;
    // The defaults lie flat in layout order: 0-2 and 3-5 are the positions, 6-9 the quaternion, 10
    // the float. The fourth component of a position has no reference value and is set to 0.
    defaults.m_PositionValues[0] = float4{kReferenceDefaults[0], kReferenceDefaults[1], kReferenceDefaults[2], 0.0f};
    defaults.m_PositionValues[1] = float4{kReferenceDefaults[3], kReferenceDefaults[4], kReferenceDefaults[5], 0.0f};
    defaults.m_QuaternionValues[0] =
        float4{kReferenceDefaults[6], kReferenceDefaults[7], kReferenceDefaults[8], kReferenceDefaults[9]};
    defaults.m_FloatValues[0] = kReferenceDefaults[10];

    std::map<uint32_t, ClipMuscleConstant*> clips;
    std::map<uint32_t, CurveBindings> bindings;
    // The keys 0 to 3 are the clip numbers the states name above: 0 to 2 in the tree, 3 in the
    // additive layer.
    for (uint32_t c = 0; c < 4; ++c)
    {
        const ReferenceClip& reference = kReferenceClips[c];
        clips[c] = MakeClip(allocator, CurvesOf(reference), 0.0f, reference.length, true);
        CurveBindings& bound = bindings[c];
        // Entries of first follow the value layout: two positions, then the rotation, then the
        // float.
        bound[kPositionCurveIndices] = {int16_t(reference.first[0]), int16_t(reference.first[1])};
        bound[kRotationCurveIndices] = {int16_t(reference.first[2])};
        bound[kFloatCurveIndices] = {int16_t(reference.first[3])};
    }
    AnimationSet* set = MakeAnimationSet(allocator, *controller, layout, clips, bindings);
    // The additive layer writes the positions and the float, not the rotation.
    set->m_LayerMaskArray[1]->m_QuaternionValues[0] = false;

    // One rig serves all frames, so playback time carries over and frame n depends on every step
    // before it.
    ControllerRig rig(*controller, *GenericAvatar(f), *set, layout.constant, layout.defaults, &allocator);
    for (int frame = 0; frame < 90; ++frame)
    {
        // Set before Evaluate, so that the frame's own speed enters its blend.
        rig.Float("Speed") = kReferenceSpeeds[frame];
        rig.Evaluate(kReferenceDeltaTime);
        const ValueArray& out = *rig.Result().m_DynamicValuesOutput;
        const float* expected = kReferenceFrames[frame];
        // Flattened in the same order as the defaults, 3 + 3 + 4 + 1 = 11 values; a failure at
        // value 7 is the quaternion's y.
        const float actual[11] = {out.m_PositionValues[0].x,   out.m_PositionValues[0].y,   out.m_PositionValues[0].z,
                                  out.m_PositionValues[1].x,   out.m_PositionValues[1].y,   out.m_PositionValues[1].z,
                                  out.m_QuaternionValues[0].x, out.m_QuaternionValues[0].y, out.m_QuaternionValues[0].z,
                                  out.m_QuaternionValues[0].w, out.m_FloatValues[0]};
        // The quaternion is compared by component, so its sign counts too: the negated quaternion
        // is the same rotation but would fail. ASSERT ends the test at the first mismatch.
        for (int k = 0; k < 11; ++k)
            ASSERT_NEAR(actual[k], expected[k], kTolerance) << "frame " << frame << " value " << k;
    }
}
}
}
