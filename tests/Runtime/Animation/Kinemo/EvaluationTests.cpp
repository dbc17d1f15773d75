// The evaluation records, clip times, generic root motion, the value, motion
// and human-pose blends, layers and the pipeline's layer weights.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include "Runtime/Animation/Kinemo/AvatarPipeline.h"
#include "Runtime/Animation/Kinemo/ClipSampling.h"
#include "Runtime/Animation/Kinemo/HumanPoseBlending.h"
#include "Runtime/Animation/Kinemo/MotionBlending.h"
#include "Runtime/Animation/Kinemo/StateClipSampling.h"
#include "Runtime/Animation/Kinemo/ValueBlending.h"
#include "tests/Runtime/Animation/Kinemo/EvaluationTestSupport.h"

namespace kinemo_test
{
namespace
{
// Sine and cosine of 15 degrees, the half angle of a 30 degree turn. A quaternion stores half
// angles, so (0, kSin15, 0, kCos15) is 30 degrees about y.
const float kSin15 = 0.25881904f, kCos15 = 0.96592583f;

// Compares lane by lane, so q and -q count as different although they are the same rotation.
// Expected quaternions must therefore carry the sign that the code under test produces.
void ExpectNear4(const float4& actual, const float4& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

// One layer over one state of clip 0, with a second layer over clip 1.
struct TwoLayerController
{
    // Tests also build their avatars from this factory, so the controller and the avatar share one
    // allocator, which has to outlive both.
    ConstantFactory f;
    ControllerConstant* controller;

    explicit TwoLayerController(memory::Allocator& allocator, float secondWeight = 1.0f)
        : f(&allocator)
    {
        ValueArrayConstant* parameters = f.Parameters({{"Go", kBoolValue}});
        LayerConstant* second = f.Layer(1);
        second->m_DefaultWeight = secondWeight;
        // Machines are listed in layer order. Setting "Go" is what takes layer 1 from A to B, so a
        // test can have clips 1 and 2 evaluated together on that layer while layer 0 stays on clip
        // 0.
        controller =
            f.Controller({f.Layer(0), second},
                         {f.Machine({f.State("Idle", {}, {f.SingleClip(0)})}),
                          f.Machine({f.State("A", {f.Transition({f.Condition(kConditionIf, "Go")}, 1, 0.5f)}, {f.SingleClip(1)}),
                                     f.State("B", {}, {f.SingleClip(2)})})},
                         parameters);
    }
};

// Clips holding one constant per float value they animate.
ClipMuscleConstant* FloatClip(memory::Allocator& allocator, std::vector<float> values)
{
    // Curve i holds values[i], so a binding of {0, 1} gives float value 0 the first entry and
    // value 1 the second. The curves are constant, so the blended results do not depend on the
    // clip time.
    std::vector<DescribedClipCurve> curves;
    for (float value : values)
        curves.push_back(Curve(DescribedClipCurve::kConstant, Flat(value)));
    return MakeClip(allocator, curves);
}
}

// Motion and pose records are allocated by what the avatar can use. The null checks cover the
// output, the saved transition blends, the clip slots and the workspace, because code that blends
// motion or poses has to agree with all of them on which records exist.
TEST(EvaluationRecords, GenericAvatarWithoutRootMotionGetsNoMotionOrPose)
{
    memory::ChainedAllocator allocator(65536);
    TwoLayerController two(allocator);
    ValueLayout layout = MakeValueLayout(allocator, {kFloatValue});
    AnimationSet* set = MakeAnimationSet(allocator, *two.controller, layout, {}, {});
    ControllerRig rig(*two.controller, *GenericAvatar(two.f), *set, layout.constant, layout.defaults, &allocator);
    EXPECT_EQ(rig.Result().m_MotionOutput, nullptr);
    EXPECT_EQ(rig.Result().m_HumanPoseOutput, nullptr);
    EXPECT_EQ(rig.Result().m_HumanPoseBaseOutput, nullptr);
    for (uint32_t l = 0; l < 2; ++l)
    {
        const BlendingState& saved = rig.ControllerState().m_InteruptedTransitionsBlendingStateArray[l];
        EXPECT_TRUE(saved.m_MotionBlending.IsNull());
        EXPECT_TRUE(saved.m_HumanPoseBlending.IsNull());
        // The values' mask exists whatever the avatar is, since animated values are blended for
        // generic avatars too.
        EXPECT_FALSE(saved.m_DynamicValuesBlendingMask.IsNull());
    }
    EXPECT_TRUE(rig.ControllerScratch().m_LayerResult.m_MotionBlending.IsNull());
    EXPECT_EQ(rig.ControllerScratch().m_ClipSlots->m_MotionOutputs, nullptr);
    EXPECT_EQ(rig.ControllerScratch().m_ClipSlots->m_HumanPoses, nullptr);
    EXPECT_EQ(rig.Workspace().m_RootMotionSkeletonPoseWsA, nullptr);
    EXPECT_EQ(rig.Workspace().m_HumanPoseWs, nullptr);
}

TEST(EvaluationRecords, RootMotionAvatarGetsMotionOutputsEverywhereAndNoPoses)
{
    memory::ChainedAllocator allocator(65536);
    TwoLayerController two(allocator);
    ValueLayout layout = MakeValueLayout(allocator, {kFloatValue});
    AnimationSet* set = MakeAnimationSet(allocator, *two.controller, layout, {}, {});
    ControllerRig rig(*two.controller, *RootMotionAvatar(two.f), *set, layout.constant, layout.defaults, &allocator);
    EXPECT_NE(rig.Result().m_MotionOutput, nullptr);
    EXPECT_EQ(rig.Result().m_HumanPoseOutput, nullptr);
    for (uint32_t l = 0; l < 2; ++l)
    {
        EXPECT_FALSE(rig.ControllerState().m_InteruptedTransitionsBlendingStateArray[l].m_MotionBlending.IsNull());
        EXPECT_TRUE(rig.ControllerState().m_InteruptedTransitionsBlendingStateArray[l].m_HumanPoseBlending.IsNull());
    }
    const ClipSlots& slots = *rig.ControllerScratch().m_ClipSlots;
    // There is a slot for as many clips as the set can blend at once, and each needs its own
    // motion output and values because the inputs of a blend are all held at the same time.
    EXPECT_EQ(slots.m_Count, set->m_BlendedClipCapacity);
    for (uint32_t i = 0; i < slots.m_Count; ++i)
    {
        EXPECT_NE(slots.m_MotionOutputs[i], nullptr);
        EXPECT_NE(slots.m_ValueArrays[i], nullptr);
    }
    EXPECT_EQ(slots.m_HumanPoses, nullptr);
    EXPECT_FALSE(rig.ControllerScratch().m_LayerResult.m_MotionBlending.IsNull());
    // Root motion through a skeleton needs two scratch poses, so both are checked.
    EXPECT_NE(rig.Workspace().m_RootMotionSkeletonPoseWsA, nullptr);
    EXPECT_NE(rig.Workspace().m_RootMotionSkeletonPoseWsB, nullptr);
}

TEST(EvaluationRecords, AHumanWithoutSkeletonNodesCountsAsHumanOnlyInTheOutput)
{
    memory::ChainedAllocator allocator(65536);
    ConstantFactory f(&allocator);
    ControllerConstant* controller =
        f.Controller({f.Layer(0)}, {f.Machine({f.State("Idle", {}, {f.SingleClip(0)})})}, f.Parameters({}));
    AvatarConstant* avatar = GenericAvatar(f);
    // The human is made from no skeleton and no nodes. The avatar then has a human pointer but
    // nothing to pose, which separates the two conditions: the output records follow the pointer,
    // while the saved blends, clip slots and workspace stay without motion and poses.
    avatar->m_Human.Set(CreateHuman(nullptr, nullptr, 0, 0, allocator));
    ValueLayout layout = MakeValueLayout(allocator, {kFloatValue});
    AnimationSet* set = MakeAnimationSet(allocator, *controller, layout, {}, {});
    ControllerRig rig(*controller, *avatar, *set, layout.constant, layout.defaults, &allocator);
    EXPECT_NE(rig.Result().m_MotionOutput, nullptr);
    EXPECT_NE(rig.Result().m_HumanPoseOutput, nullptr);
    EXPECT_NE(rig.Result().m_HumanPoseBaseOutput, nullptr);
    EXPECT_NE(rig.Result().m_SkeletonPoseOutput, nullptr);
    EXPECT_TRUE(rig.ControllerState().m_InteruptedTransitionsBlendingStateArray[0].m_MotionBlending.IsNull());
    EXPECT_EQ(rig.ControllerScratch().m_ClipSlots->m_HumanPoses, nullptr);
    EXPECT_EQ(rig.Workspace().m_HumanPoseWs, nullptr);
    // Without bool or trigger parameters there are no read-trigger flags.
    EXPECT_EQ(rig.ControllerScratch().m_ReadTriggerArray, nullptr);
}

TEST(EvaluationRecords, LayerWeightsAndValuesStartAtTheirDefaults)
{
    memory::ChainedAllocator allocator(65536);
    TwoLayerController two(allocator, 0.35f);
    // The default has to change before the rig is made, because the rig's starting parameter
    // values are taken from the controller's defaults at that point.
    two.controller->m_DefaultValues->m_BoolValues[0] = true;
    ValueLayout layout = MakeValueLayout(allocator, {kFloatValue});
    AnimationSet* set = MakeAnimationSet(allocator, *two.controller, layout, {}, {});
    ControllerRig rig(*two.controller, *GenericAvatar(two.f), *set, layout.constant, layout.defaults, &allocator);
    EXPECT_EQ(rig.ControllerState().m_LayerWeights[0], 1.0f);
    // An exact comparison holds because the weight is carried over unchanged, without arithmetic.
    EXPECT_EQ(rig.ControllerState().m_LayerWeights[1], 0.35f);
    EXPECT_TRUE(rig.Bool("Go"));
    ASSERT_NE(rig.ControllerScratch().m_ReadTriggerArray, nullptr);
    // All bits set marks an entry of the evaluated list that no clip has filled yet. Zero could
    // not serve, because 0 is a valid clip ID in these controllers.
    EXPECT_EQ(rig.ControllerScratch().m_EvaluatedClips[0].m_ClipID, 0xFFFFFFFFu);
}

TEST(EvaluationRecords, ClipMemoriesFollowTheSetsClips)
{
    memory::ChainedAllocator allocator(65536);
    TwoLayerController two(allocator);
    ValueLayout layout = MakeValueLayout(allocator, {kFloatValue});
    // One curve of each storage kind, so that the counts below tell them apart: the key cache
    // counts streamed curves and the constant count covers what is neither streamed nor dense.
    ClipMuscleConstant* streamed = MakeClip(allocator, {Curve(DescribedClipCurve::kStreamed, Line(0, 0, 1, 1)),
                                                        Curve(DescribedClipCurve::kDense, Line(0, 0, 1, 1)),
                                                        Curve(DescribedClipCurve::kConstant, Flat(2.0f))});
    AnimationSet* set = MakeAnimationSet(allocator, *two.controller, layout, {{1, streamed}}, {});
    // More curves than the clip's own three. With the second argument of CreateAnimationSetMemory
    // true, the constant count comes from this number: 5 bound, less 1 streamed and 1 dense,
    // leaves 3. With false it stays at the clip's own 1.
    set->m_ClipArray[1].m_BoundCurveCount = 5;
    AnimationSetMemory* own = CreateAnimationSetMemory(*set, false, allocator);
    AnimationSetMemory* bound = CreateAnimationSetMemory(*set, true, allocator);
    EXPECT_EQ(own->m_ClipMemory[0], nullptr); // an entry without a clip
    ASSERT_NE(own->m_ClipMemory[1], nullptr);
    EXPECT_EQ(own->m_ClipMemory[1]->m_KeyCacheCount, 1u);
    EXPECT_EQ(own->m_ClipMemory[1]->m_ConstantCurveCount, 1u);
    // Minus infinity lies before any clip time, so a fresh memory cannot be mistaken for one
    // already positioned at the first sampled time.
    EXPECT_EQ(own->m_ClipMemory[1]->m_LastTime, -std::numeric_limits<float>::infinity());
    EXPECT_EQ(bound->m_ClipMemory[1]->m_ConstantCurveCount, 3u);
    DestroyAnimationSetMemory(bound, allocator);
    DestroyAnimationSetMemory(own, allocator);
}

TEST(ClipTime, LoopsWrapsReversesAndClamps)
{
    // The inputs come first and the two expected results last. The time is in seconds between
    // start and stop, while the fraction is the position within one cycle.
    struct Case
    {
        float normalized, start, stop, cycleOffset;
        bool loop, reverse;
        float time, fraction;
    };
    const Case cases[] = {
        {1.3f, 0.0f, 2.0f, 0.0f, true, false, 0.6f, 0.3f},     // start + 0.3 length
        {1.3f, 0.0f, 2.0f, 0.0f, false, false, 2.0f, 1.0f},    // the stop
        {-0.25f, 1.0f, 3.0f, 0.0f, true, false, 0.5f, -0.25f}, // the fraction keeps its sign
        {0.2f, 0.0f, 1.0f, 0.0f, true, true, 0.8f, 0.8f},      // reverse
        {0.2f, 0.0f, 1.0f, 0.5f, false, false, 0.2f, 0.2f},    // no shift without loop
        {0.2f, 0.0f, 1.0f, 0.5f, true, false, 0.7f, 0.7f},
    };
    for (const Case& c : cases)
    {
        float fraction, cycles;
        EXPECT_NEAR(ComputeClipTime(c.normalized, c.start, c.stop, c.cycleOffset, c.loop, c.reverse, fraction, cycles), c.time,
                    1e-6f)
            << c.normalized;
        EXPECT_NEAR(fraction, c.fraction, 1e-6f) << c.normalized;
    }
}

TEST(ClipSampling, DenseConstantAndMissingCurves)
{
    memory::ChainedAllocator allocator(16384);
    // One dense frame at every time.
    DenseClip dense;
    // One sample for each of the two curves, so the sample array's size is 1 frame * 2 curves = 2.
    // The clip points at this local array, which has to stay alive while it is sampled.
    float frame[2] = {0.25f, -4.0f};
    dense.m_FrameCount = 1;
    dense.m_CurveCount = 2;
    dense.m_SampleRate = 30.0f;
    dense.m_SampleArray.size = 2;
    dense.m_SampleArray.data.Set(frame);
    // The times lie before, at, inside and after the data. With a single frame there is no second
    // one to interpolate towards, so all four must return that frame exactly.
    for (float time : {-1.0f, 0.0f, 0.4f, 7.0f})
    {
        float out[2];
        SampleDenseClip(dense, time, out);
        EXPECT_EQ(out[0], 0.25f);
        EXPECT_EQ(out[1], -4.0f);
    }
    // Constants alone start the buffer.
    ClipMuscleConstant* constants =
        MakeClip(allocator, {Curve(DescribedClipCurve::kConstant, Flat(3.0f)), Curve(DescribedClipCurve::kConstant, Flat(5.0f))});
    // The memory is sized for the two constants. With no streamed or dense curves ahead of them,
    // they land at out[0] and out[1].
    ClipMemory* memory = CreateClipMemory(constants->m_Clip.Get(), 2, allocator);
    float out[2] = {};
    SampleClip(*constants->m_Clip, 0.5f, *memory, out);
    EXPECT_EQ(out[0], 3.0f);
    EXPECT_EQ(out[1], 5.0f);
    // The curves were made without a slot, so nothing drives the motion transform and sampling it
    // must give the identity rather than leftovers.
    EXPECT_FALSE(HasMotionCurves(*constants));
    const xform motion = SampleMotionX(*constants, *memory, 0.5f);
    ExpectNear4(motion.t, float4{});
    ExpectNear4(motion.q, float4{0, 0, 0, 1});
    // Root rotation x, y, z only: w is 1 before normalization.
    ClipMuscleConstant* tilted = MakeClip(allocator, {Curve(DescribedClipCurve::kConstant, Flat(1.0f), kRootSlot + 3)});
    ClipMemory* tiltedMemory = CreateClipMemory(tilted->m_Clip.Get(), 1, allocator);
    ExpectNear4(SampleRootX(*tilted, *tiltedMemory, 0.0f).q, float4{0.70710678f, 0, 0, 0.70710678f});
}

// The whole-clip sampler takes four streamed curves at a time; every curve,
// the three past the last group of four included, must give exactly what the
// one-curve sampler gives, forwards, across keys and after a seek back.
TEST(ClipSampling, StreamedCurvesAgreeWithTheOneCurveSamplerBitForBit)
{
    memory::ChainedAllocator allocator(65536);
    // A fixed seed repeats the same sequence from run to run, so a mismatch can be reproduced.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> any(-2.0f, 2.0f);
    std::vector<DescribedClipCurve> curves;
    // Eleven curves make two groups of four and a tail of three.
    for (int c = 0; c < 11; ++c)
    {
        std::vector<DescribedCurveKey> keys;
        for (int k = 0; k < 4 + c % 3; ++k)
            keys.push_back(DescribedCurveKey{0.3f * float(k) + 0.01f * float(c), any(random), any(random), any(random)});
        curves.push_back(Curve(DescribedClipCurve::kStreamed, keys));
    }
    ClipMuscleConstant* constants = MakeClip(allocator, curves);
    // The buffer below holds eleven floats, so the test stops here if the builder stored another
    // number of streamed curves.
    ASSERT_EQ(constants->m_Clip->m_StreamedClip.curveCount, 11u);
    // Two memories, because each remembers its last time and cached keys. With a shared one, the
    // second sampler would start from what the first had already loaded and the comparison would
    // prove little.
    ClipMemory* whole = CreateClipMemory(constants->m_Clip.Get(), 11, allocator);
    ClipMemory* single = CreateClipMemory(constants->m_Clip.Get(), 11, allocator);
    // The times rise across several keys up to 1.4, jump back to 0.2, which forces the cached keys
    // to be found again, and then go forward once more to 0.75.
    for (float time : {0.0f, 0.05f, 0.31f, 0.62f, 0.9f, 1.4f, 0.2f, 0.75f})
    {
        float out[11];
        SampleClip(*constants->m_Clip, time, *whole, out);
        for (uint32_t c = 0; c < 11; ++c)
        {
            const float expected = SampleClipCurve(*constants->m_Clip, time, *single, c);
            // Comparing bytes is stricter than ==: it tells 0 from -0, and it accepts equal NaN
            // bits.
            EXPECT_EQ(std::memcmp(&out[c], &expected, sizeof(float)), 0)
                << "curve " << c << " at " << time << ": " << out[c] << " against " << expected;
        }
    }
}

TEST(ClipSampling, CheckRefusesBrokenData)
{
    memory::ChainedAllocator allocator(16384);
    ClipMuscleConstant* good = MakeClip(allocator, {Curve(DescribedClipCurve::kStreamed, Line(0, 0, 1, 1)),
                                                    Curve(DescribedClipCurve::kStreamed, Line(0, 1, 1, 0)),
                                                    Curve(DescribedClipCurve::kDense, Line(0, 0, 1, 1))});
    std::string error;
    EXPECT_TRUE(CheckClip(*good, error)) << error;
    Clip& clip = *good->m_Clip;
    // Frame 0 at word 0: time, 2 keys; frame 1 at word 12; then the end frame.
    const std::vector<uint32_t> words(clip.m_StreamedClip.data.begin(), clip.m_StreamedClip.data.end());
    // The copy writes through begin(), so it refills all the words even while the size is two
    // short. The size and curve count are put back after it.
    auto restore = [&] {
        std::copy(words.begin(), words.end(), clip.m_StreamedClip.data.begin());
        clip.m_StreamedClip.data.size = uint32_t(words.size());
        clip.m_StreamedClip.curveCount = 2;
    };
    // The reason goes into a new string, so text found in it was written by this very check.
    // Restoring at the end lets the next streamed case start from intact words, with one defect at
    // a time.
    auto fails = [&](const char* what) {
        std::string why;
        EXPECT_FALSE(CheckClip(*good, why)) << what;
        EXPECT_FALSE(why.empty()) << what;
        restore();
    };
    clip.m_StreamedClip.data[1] = 1000; // keys past the words
    fails("keys past the words");
    // Times are floats kept in 32-bit words, so the bits are copied rather than converted. Frame 1
    // then has the time of frame 0, and equal times count as not rising.
    std::memcpy(&clip.m_StreamedClip.data[12], &clip.m_StreamedClip.data[0], 4); // a frame at the same time
    fails("times that do not rise");
    clip.m_StreamedClip.data[2] = 7; // a key of curve 7 of 2
    fails("a curve past the count");
    clip.m_StreamedClip.data.size -= 2; // no end frame
    fails("no end frame");
    clip.m_StreamedClip.curveCount = 1000; // more curves than the words hold
    fails("curve count past the data");
    clip.m_DenseClip.m_FrameCount = 0x40000001; // frames times curves overflows 32 bits
    fails("dense frames past the samples");
    clip.m_DenseClip.m_FrameCount = int32_t(words.size());
    good->m_IndexArray[20] = 3; // a human slot past the curves
    EXPECT_FALSE(CheckClip(*good, error));
    // Clearing takes away the curves that the altered counts and index referred to, so the same
    // clip passes the check again and reports no curves.
    ClearClipCurves(*good);
    EXPECT_TRUE(CheckClip(*good, error));
    EXPECT_EQ(GetClipCurveCount(*good), 0u);
}

TEST(ValueBlending, BlendsPositionsIntegersAndLayers)
{
    memory::ChainedAllocator allocator(16384);
    ValueLayout layout = MakeValueLayout(allocator, {kPositionValue, kIntValue, kFloatValue});
    ValueArray* a = CreateValueArray(layout.constant, allocator);
    ValueArray* b = CreateValueArray(layout.constant, allocator);
    ValueArray* out = CreateValueArray(layout.constant, allocator);
    ValueArrayMask* mask = CreateValueArrayMask(layout.constant, allocator);
    SetValueMask(*mask, true);
    // Large defaults make their share easy to see in the sums below.
    layout.defaults->m_PositionValues[0] = float4{10, 20, 30, 0};
    a->m_PositionValues[0] = float4{1, 2, 3, 0};
    b->m_PositionValues[0] = float4{-1, 4, 0, 0};
    a->m_IntValues[0] = 7;
    b->m_IntValues[0] = 9;
    const ValueArray* inputs[] = {a, b};
    // The weights add up to 0.5, so the defaults make up the other half. For x that is 0.2 * 1 +
    // 0.3 * -1 + 0.5 * 10 = 4.9.
    const float weights[] = {0.2f, 0.3f};
    BlendValues(layout.defaults, *out, inputs, weights, 2, *mask);
    ExpectNear4(out->m_PositionValues[0], float4{0.2f * 1 - 0.3f + 5.0f, 0.4f + 1.2f + 10.0f, 0.6f + 15.0f, 0});
    // Without defaults the weighted sum is left as it is. It is not divided by the total weight of
    // 0.5, so x becomes 0.2 - 0.3 = -0.1.
    BlendValues(nullptr, *out, inputs, weights, 2, *mask);
    ExpectNear4(out->m_PositionValues[0], float4{0.2f - 0.3f, 0.4f + 1.2f, 0.6f, 0});
    // Integers cannot be mixed, so one input is chosen. At equal weights the earlier one wins,
    // here 7 over 9.
    const float even[] = {0.5f, 0.5f};
    BlendValues(nullptr, *out, inputs, even, 2, *mask);
    EXPECT_EQ(out->m_IntValues[0], 7);

    // A layer at exactly 0.5 keeps an integer's base; an additive layer at 0 keeps
    // the base and still marks the value written.
    ValueArrayMask* untouched = CreateValueArrayMask(layout.constant, allocator);
    // True in this mask means that no layer has written the value yet. All false therefore says
    // that out already holds a base, and the layer blends onto the 3 set below instead of onto the
    // default.
    SetValueMask(*untouched, false);
    out->m_IntValues[0] = 3;
    out->m_FloatValues[0] = 1.5f;
    BlendLayerValues(*layout.defaults, *a, *mask, 0.5f, false, *out, *untouched);
    EXPECT_EQ(out->m_IntValues[0], 3);
    // Now nothing counts as written, so the layer first puts the default in place of the 1.5 that
    // out holds. Adding 4.0 at weight 0 changes nothing more, and the mark is cleared even so.
    SetValueMask(*untouched, true);
    a->m_FloatValues[0] = 4.0f;
    BlendLayerValues(*layout.defaults, *a, *mask, 0.0f, true, *out, *untouched);
    EXPECT_EQ(out->m_FloatValues[0], layout.defaults->m_FloatValues[0]);
    EXPECT_FALSE(untouched->m_FloatValues[0]);
}

// Rotations are blended four at a time with a one-by-one tail: the first
// three of seven rotations repeat as the last three, so each pair must come
// out bit for bit the same, through opposite signs, a zero-length sum, the
// defaults' share and a masked-out rotation that keeps what it held.
TEST(ValueBlending, RotationsInGroupsOfFourMatchTheOnesAfterThem)
{
    memory::ChainedAllocator allocator(16384);
    ValueLayout layout = MakeValueLayout(allocator, std::vector<uint32_t>(7, kQuaternionValue));
    ValueArray* a = CreateValueArray(layout.constant, allocator);
    ValueArray* b = CreateValueArray(layout.constant, allocator);
    ValueArray* out = CreateValueArray(layout.constant, allocator);
    ValueArrayMask* mask = CreateValueArrayMask(layout.constant, allocator);
    SetValueMask(*mask, true);
    // Rotation 3 completes the first group of four and has no partner in the tail of 4, 5 and 6.
    // Masking it out shows that one lane of a group can be skipped without disturbing its
    // neighbours.
    mask->m_QuaternionValues[3] = false;
    // The three cases are an ordinary pair, a pair that are exact negatives of each other, and a
    // pair of zero quaternions.
    const float4 first[3] = {{0.1f, 0.2f, 0.3f, 0.9f}, {0.5f, -0.5f, 0.5f, 0.5f}, {0, 0, 0, 0}};
    const float4 second[3] = {{0.2f, 0.1f, -0.3f, 0.8f}, {-0.5f, 0.5f, -0.5f, -0.5f}, {0, 0, 0, 0}};
    const float4 defaults[3] = {{0, 0, 0, 1}, {0.6f, 0, 0, 0.8f}, {0, 0, 0, -1}};
    for (uint32_t j = 0; j < 3; ++j)
        for (uint32_t at : {j, j + 4})
        {
            a->m_QuaternionValues[at] = first[j];
            b->m_QuaternionValues[at] = second[j];
            layout.defaults->m_QuaternionValues[at] = defaults[j];
        }
    // A real rotation on both inputs, so that ignoring the mask would visibly replace the nines
    // written below.
    a->m_QuaternionValues[3] = b->m_QuaternionValues[3] = float4{1, 0, 0, 0};
    const ValueArray* inputs[] = {a, b};
    // The second set adds up to 0.5 and brings in the defaults, while the other two add up to 1
    // and leave them no share. The order matters: the checks after the loop read what the last set
    // left in out.
    for (const std::vector<float>& weights : {std::vector<float>{0.25f, 0.75f}, {0.2f, 0.3f}, {0.5f, 0.5f}})
    {
        out->m_QuaternionValues[3] = float4{9, 9, 9, 9};
        BlendValues(layout.defaults, *out, inputs, weights.data(), 2, *mask);
        for (uint32_t j = 0; j < 3; ++j)
            EXPECT_EQ(std::memcmp(&out->m_QuaternionValues[j], &out->m_QuaternionValues[j + 4], sizeof(float4)), 0)
                << "rotation " << j << " with weights " << weights[0] << ", " << weights[1];
        EXPECT_EQ(out->m_QuaternionValues[3], (float4{9, 9, 9, 9}));
    }
    // An opposite rotation is turned onto the first one's side; zero rotations
    // at full weight sum to nothing, which normalises to the identity.
    ExpectNear4(out->m_QuaternionValues[1], first[1]);
    EXPECT_EQ(out->m_QuaternionValues[2], (float4{0, 0, 0, 1}));
}

TEST(MotionBlending, SignsPartialWeightsAndAdditiveTurns)
{
    HumanPoseMask full;
    SetFullBodyMask(full);
    // A 45 degree turn about y, stored as the sine and cosine of 22.5 degrees.
    const float4 q{0.0f, 0.38268343f, 0.0f, 0.92387953f};
    MotionOutput a, b, out;
    ResetMotionOutput(a);
    ResetMotionOutput(b);
    a.m_DX.q = q;
    // The negated quaternion is the same rotation. Added without matching signs, the two halves
    // would cancel to zero and normalise to the identity, losing the turn.
    b.m_DX.q = q * -1.0f;
    const MotionOutput* both[] = {&a, &b};
    const float halves[] = {0.5f, 0.5f};
    BlendMotionOutputs(out, both, halves, 2, true, false, full);
    ExpectNear4(out.m_DX.q, q);

    a.m_DX.t = float4{1.0f, 2.0f, -3.0f, 0.0f};
    // With weight 0.3 the translation simply shrinks, while the rotation fills the remaining 0.7
    // with the identity. The normalised sum is about (0, 0.117, 0, 0.993), a turn of some 13.4
    // degrees rather than exactly 0.3 * 45 = 13.5.
    const float partial[] = {0.3f};
    BlendMotionOutputs(out, both, partial, 1, true, false, full);
    ExpectNear4(out.m_DX.t, float4{0.3f, 0.6f, -0.9f, 0.0f});
    ExpectNear4(out.m_DX.q, QuatNormalize(q * 0.3f + float4{0, 0, 0, 0.7f}));

    // Additive at 0.5 of a quarter turn about y: the vector part halved.
    MotionOutput turn;
    ResetMotionOutput(turn);
    turn.m_DX.q = float4{0.0f, 0.70710678f, 0.0f, 0.70710678f};
    // The output still holds the previous blend, and an additive layer builds on what is there, so
    // it has to be the identity for the expected value to be the layer's share alone.
    ResetMotionOutput(out);
    AddMotionLayer(out, turn, 0.5f, true, false, full);
    // Only x, y and z are scaled, not the angle. The tangent of the half angle falls from 1 to
    // 0.5, so a 90 degree turn at weight 0.5 becomes about 53 degrees and not 45.
    ExpectNear4(out.m_DX.q, QuatNormalize(float4{0.0f, 0.35355339f, 0.0f, 0.70710678f}));

    // Without the legs the feet keep what earlier layers left.
    HumanPoseMask noLegs = full;
    // Clears the eight bits 19 to 26. Bit 0 of the mask is the root and muscle m has bit 1 + m, so
    // these are muscles 18 to 25.
    noLegs.word0 &= ~(0xFFu << 19);
    MotionOutput layer;
    ResetMotionOutput(layer);
    layer.m_PrevLeftFootX.t = float4{5, 5, 5, 0};
    out.m_PrevLeftFootX.t = float4{1, 1, 1, 0};
    // A copy normally replaces the whole value, so the 1 surviving against the layer's 5 shows
    // that the mask withheld the foot.
    CopyMotionOutput(out, layer, false, true, noLegs);
    EXPECT_EQ(out.m_PrevLeftFootX.t.x, 1.0f);
    EXPECT_FALSE(HasBothLegs(noLegs));
    EXPECT_TRUE(HasBothLegs(full));
}

TEST(HumanPoseBlending, PartialWeightsScaleAndMasksSelect)
{
    HumanPose a, b, out;
    InitHumanPose(a);
    InitHumanPose(b);
    a.m_DoFArray[3] = 1.0f;
    b.m_DoFArray[3] = 2.0f;
    const HumanPose* poses[] = {&a, &b};
    // The weights add up to 0.6 and nothing fills the rest: unit scales come out as 0.6 and muscle
    // 3 as 0.2 * 1 + 0.4 * 2 = 1. The rotation is still normalised, so it stays the identity.
    const float weights[] = {0.2f, 0.4f};
    BlendHumanPoses(out, poses, weights, 2);
    ExpectNear4(out.m_RootX.s, float4{0.6f, 0.6f, 0.6f, 0.6f});
    ExpectNear4(out.m_GoalArray[2].m_X.s, float4{0.6f, 0.6f, 0.6f, 0.6f});
    EXPECT_NEAR(out.m_DoFArray[3], 1.0f, 1e-6f);
    ExpectNear4(out.m_RootX.q, float4{0, 0, 0, 1});

    // Layer 0 without the arms: their muscles 0 and the hand goals identity.
    HumanPoseMask noArms;
    SetFullBodyMask(noArms);
    for (uint32_t m = kLeftArmDoF; m < kBodyDoFCount; ++m)
        (1 + m < 32 ? noArms.word0 : noArms.word1) &= ~(1u << ((1 + m) % 32));
    // Bits 55 and 56 stand for the hand goals and sit at 23 and 24 of word1.
    noArms.word1 &= ~((1u << (55 - 32)) | (1u << (56 - 32)));
    a.m_DoFArray[40] = 0.7f;
    a.m_GoalArray[2].m_X.t = float4{1, 1, 1, 0};
    HumanPose base, pose;
    Human human;
    HumanInit(human);
    // Layer 0 fills both poses. Muscle 40 and goal 2 are given values first, so finding zeros in
    // them means that the mask removed them and not that they were empty to begin with.
    BlendLayerHumanPose(human, a, noArms, 0, 1.0f, false, pose, base);
    EXPECT_EQ(pose.m_DoFArray[40], 0.0f);
    EXPECT_EQ(base.m_DoFArray[40], 0.0f);
    EXPECT_EQ(pose.m_GoalArray[2].m_X.t.x, 0.0f);
    EXPECT_EQ(pose.m_DoFArray[3], 1.0f);
    // A later layer without the root leaves the root-layer pose alone; a human
    // without a left hand takes no left-hand muscles.
    HumanPoseMask noRoot;
    SetFullBodyMask(noRoot);
    // Bit 0 is the root. Without it, layer 1 still overwrites muscle 3 in the full pose, from 1 to
    // 2, while the base pose keeps layer 0's value.
    noRoot.word0 &= ~1u;
    b.m_LeftHandPose.m_DoFArray[0] = 0.9f;
    BlendLayerHumanPose(human, b, noRoot, 1, 1.0f, false, pose, base);
    EXPECT_EQ(pose.m_DoFArray[3], 2.0f);
    EXPECT_EQ(base.m_DoFArray[3], 1.0f);
    EXPECT_EQ(pose.m_LeftHandPose.m_DoFArray[0], 0.0f);
}

TEST(Layers, TransitionsBlendSaveAndInterruptionsUseTheSavedBlend)
{
    memory::ChainedAllocator allocator(65536);
    TwoLayerController two(allocator);
    ValueLayout layout = MakeValueLayout(allocator, {kFloatValue, kFloatValue});
    layout.defaults->m_FloatValues[1] = -1.0f;
    CurveBindings first;
    // Float value 0 reads curve 0 and value 1 is left unbound in the clips, so its default of -1
    // must come through until something else writes it.
    first[kFloatCurveIndices] = {0};
    AnimationSet* set = MakeAnimationSet(
        allocator, *two.controller, layout,
        {{0, FloatClip(allocator, {1.0f})}, {1, FloatClip(allocator, {2.0f})}, {2, FloatClip(allocator, {4.0f})}},
        {{0, first}, {1, first}, {2, first}});
    ControllerRig rig(*two.controller, *GenericAvatar(two.f), *set, layout.constant, layout.defaults, &allocator);
    rig.Bool("Go") = true;
    // The controller has to step once with "Go" set before blending, since blending reads the
    // transition state that the step leaves in the layer's memory.
    rig.Step(0.01f);
    ASSERT_TRUE(rig.Memory(1).m_InTransition);
    // Sets the factor by hand and runs the blending stage alone. The weights then do not depend on
    // the transition's timing, and the state machine does not move between two blends.
    auto blend = [&](float factor) {
        rig.Output(1).m_BlendFactor = factor;
        BlendAvatarLayers(rig.Constants(), rig.Input(), rig.Result(), rig.AvatarState(), rig.Workspace(), rig.SetMemory());
    };
    blend(0.25f);
    const ClipSlots& slots = *rig.ControllerScratch().m_ClipSlots;
    // The slots are reused from layer to layer, so after the call they describe layer 1: A at 1 -
    // 0.25 and B at 0.25. The values give 0.75 * 2 + 0.25 * 4 = 2.5, which replaces layer 0's 1.
    EXPECT_FLOAT_EQ(slots.m_Weights[0], 0.75f);
    EXPECT_FLOAT_EQ(slots.m_Weights[1], 0.25f);
    const ValueArray& out = *rig.Result().m_DynamicValuesOutput;
    EXPECT_FLOAT_EQ(out.m_FloatValues[0], 2.5f);
    EXPECT_EQ(out.m_FloatValues[1], -1.0f); // no layer writes it
    BlendingState& saved = rig.ControllerState().m_InteruptedTransitionsBlendingStateArray[1];
    // The blend is stored during an ordinary transition so that a later interruption has a pose to
    // start from. Its mask records which values the blend animated.
    EXPECT_FLOAT_EQ(saved.m_DynamicValuesBlending->m_FloatValues[0], 2.5f);
    EXPECT_TRUE(saved.m_DynamicValuesBlendingMask->m_FloatValues[0]);
    // One clip from layer 0 and the two of layer 1's transition.
    EXPECT_EQ(rig.ControllerScratch().m_EvaluatedClipCount, 3u);

    // Interrupted at 0.4: the saved blend, with values only it animated, at 0.6.
    saved.m_DynamicValuesBlending->m_FloatValues[0] = 10.0f;
    saved.m_DynamicValuesBlending->m_FloatValues[1] = 3.0f;
    saved.m_DynamicValuesBlendingMask->m_FloatValues[1] = true;
    rig.Memory(1).m_InInterruptedTransition = true;
    blend(0.4f);
    // In an interrupted transition slot 0 stands for the saved blend instead of state A's clip,
    // and it takes the weight 1 - 0.4.
    EXPECT_FLOAT_EQ(slots.m_Weights[0], 0.6f);
    EXPECT_FLOAT_EQ(out.m_FloatValues[0], 0.6f * 10.0f + 0.4f * 4.0f);
    // Clip 2 does not animate value 1, so its share comes from the default: 0.6 * 3 - 0.4 = 1.4.
    EXPECT_FLOAT_EQ(out.m_FloatValues[1], 0.6f * 3.0f + 0.4f * -1.0f);
}

TEST(Layers, LayerZeroIsWholeAndAZeroWeightLayerOnlyMarksItsValues)
{
    memory::ChainedAllocator allocator(65536);
    TwoLayerController two(allocator);
    ValueLayout layout = MakeValueLayout(allocator, {kFloatValue, kFloatValue});
    layout.defaults->m_FloatValues[1] = -1.0f;
    CurveBindings first, both;
    first[kFloatCurveIndices] = {0};
    // Only layer 1's clip animates value 1, which makes that value the one to show whether a layer
    // at weight 0 still marks what it could write.
    both[kFloatCurveIndices] = {0, 1};
    AnimationSet* set =
        MakeAnimationSet(allocator, *two.controller, layout,
                         {{0, FloatClip(allocator, {1.0f})}, {1, FloatClip(allocator, {2.0f, 5.0f})}}, {{0, first}, {1, both}});
    ControllerRig rig(*two.controller, *GenericAvatar(two.f), *set, layout.constant, layout.defaults, &allocator);
    rig.ControllerState().m_LayerWeights[0] = 0.0f;
    rig.ControllerState().m_LayerWeights[1] = 0.0f;
    rig.Evaluate(0.1f);
    const ValueArray& out = *rig.Result().m_DynamicValuesOutput;
    EXPECT_EQ(out.m_FloatValues[0], 1.0f);  // layer 0 at weight 1 whatever its entry holds
    EXPECT_EQ(out.m_FloatValues[1], -1.0f); // the default, taken when layer 1 marked it
    EXPECT_FALSE(rig.ControllerScratch().m_UntouchedValueMask->m_FloatValues[1]);
    // At full weight layer 1 overrides both values with its clip's 2 and 5. The out reference
    // stays valid because an evaluation rewrites the record in place.
    rig.ControllerState().m_LayerWeights[1] = 1.0f;
    rig.Evaluate(0.1f);
    EXPECT_EQ(out.m_FloatValues[0], 2.0f);
    EXPECT_EQ(out.m_FloatValues[1], 5.0f);
}

TEST(Layers, AdditiveClipAtItsStartGivesZeroPositionsAndIdentityRotations)
{
    memory::ChainedAllocator allocator(65536);
    ConstantFactory f(&allocator);
    LayerConstant* layer = f.Layer(0);
    layer->m_LayerBlendingMode = kLayerBlendingAdditive;
    ControllerConstant* controller =
        f.Controller({layer}, {f.Machine({f.State("Pose", {}, {f.SingleClip(0)})})}, f.Parameters({}));
    ValueLayout layout = MakeValueLayout(allocator, {kPositionValue, kQuaternionValue});
    const float4 q = QuatNormalize(float4{0.2f, 0.1f, -0.3f, 0.9f});
    // Curves are numbered with the streamed ones first, then the dense, then the constant.
    // Position x, y and z are therefore curves 0 to 2, although stored in two different ways, and
    // the rotation takes 3 to 6.
    ClipMuscleConstant* clip =
        MakeClip(allocator,
                 {Curve(DescribedClipCurve::kStreamed, Line(0, 1, 1, 2)), Curve(DescribedClipCurve::kStreamed, Line(0, -2, 1, 0)),
                  Curve(DescribedClipCurve::kDense, Line(0, 0.5f, 1, 0.5f)), Curve(DescribedClipCurve::kConstant, Flat(q.x)),
                  Curve(DescribedClipCurve::kConstant, Flat(q.y)), Curve(DescribedClipCurve::kConstant, Flat(q.z)),
                  Curve(DescribedClipCurve::kConstant, Flat(q.w))});
    // A binding names just the first curve of a value, and the remaining lanes follow it: 0 stands
    // for 0, 1 and 2, and 3 stands for 3 to 6.
    CurveBindings bound;
    bound[kPositionCurveIndices] = {0};
    bound[kRotationCurveIndices] = {3};
    AnimationSet* set = MakeAnimationSet(allocator, *controller, layout, {{0, clip}}, {{0, bound}});
    ControllerRig rig(*controller, *GenericAvatar(f), *set, layout.constant, layout.defaults, &allocator);
    // An additive clip contributes its difference from its own start. At time 0 the position (1,
    // -2, 0.5) is that start, so the difference is zero, and q measured against itself is the
    // identity.
    rig.Evaluate(0.0f);
    const ValueArray& out = *rig.Result().m_DynamicValuesOutput;
    ExpectNear4(out.m_PositionValues[0], float4{});
    ExpectNear4(out.m_QuaternionValues[0], float4{0, 0, 0, 1});
}

TEST(Layers, LoopBlendAtTheEndClosesTheLoop)
{
    memory::ChainedAllocator allocator(16384);
    ValueLayout layout = MakeValueLayout(allocator, {kPositionValue, kQuaternionValue, kFloatValue});
    ValueArray* start = CreateValueArray(layout.constant, allocator);
    ValueArray* stop = CreateValueArray(layout.constant, allocator);
    ValueArray* values = CreateValueArray(layout.constant, allocator);
    ValueArrayMask* mask = CreateValueArrayMask(layout.constant, allocator);
    SetValueMask(*mask, true);
    start->m_PositionValues[0] = float4{1, 2, 3, 0};
    // The current values equal the stop values, as they do at the very end of a clip. At weight 1
    // the gap between stop and start has to be closed in full, so position x goes from 4 to 1 and
    // the float from 2 to 0.5.
    stop->m_PositionValues[0] = values->m_PositionValues[0] = float4{4, 0, -1, 0};
    start->m_QuaternionValues[0] = QuatNormalize(float4{0.1f, 0.2f, 0.3f, 0.9f});
    stop->m_QuaternionValues[0] = values->m_QuaternionValues[0] = QuatNormalize(float4{-0.3f, 0.1f, 0.0f, 0.8f});
    start->m_FloatValues[0] = 0.5f;
    stop->m_FloatValues[0] = values->m_FloatValues[0] = 2.0f;
    ApplyLoopBlend(*start, *stop, *values, 1.0f, *mask);
    ExpectNear4(values->m_PositionValues[0], start->m_PositionValues[0]);
    ExpectNear4(values->m_QuaternionValues[0], start->m_QuaternionValues[0]);
    EXPECT_NEAR(values->m_FloatValues[0], 0.5f, 1e-6f);
}

class GenericRootMotion : public ::testing::Test
{
protected:
    // Motion along x from 0 to 1 over the clip, with the given rotation.
    ClipMuscleConstant& Clip(float4 rotation = float4{0, 0, 0, 1}, float height = 0.0f)
    {
        // From kMotionSlot on, the lanes are x, y and z of the translation and then the rotation's
        // four, so the rotation starts at + 3.
        std::vector<DescribedClipCurve> curves = {Curve(DescribedClipCurve::kStreamed, Line(0, 0, 1, 1), kMotionSlot),
                                                  Curve(DescribedClipCurve::kConstant, Flat(height), kMotionSlot + 1)};
        const float lanes[4] = {rotation.x, rotation.y, rotation.z, rotation.w};
        for (uint32_t k = 0; k < 4; ++k)
            curves.push_back(Curve(DescribedClipCurve::kConstant, Flat(lanes[k]), int32_t(kMotionSlot + 3 + k)));
        ClipMuscleConstant* muscle = MakeClip(m_Allocator, curves, 0.0f, 1.0f, true);
        // The stored end transforms must agree with what the curves give at 0 and 1, because a
        // step that wraps is put together from them. The start's x stays 0 as the curve begins
        // there.
        muscle->m_MotionStopX.t.x = 1.0f;
        muscle->m_MotionStartX.t.y = muscle->m_MotionStopX.t.y = height;
        muscle->m_MotionStartX.q = muscle->m_MotionStopX.q = rotation;
        // Each call replaces m_Memory, so Run has to be given the clip made last. The memory is
        // sized and cached for that one clip.
        m_Memory = CreateClipMemory(muscle->m_Clip.Get(), GetClipCurveCount(*muscle), m_Allocator);
        return *muscle;
    }

    MotionOutput Run(const ClipMuscleConstant& muscle, float previous, float current)
    {
        ClipEvaluationInput input;
        input.m_PreviousNormalizedTime = previous;
        input.m_NormalizedTime = current;
        MotionOutput motion;
        ResetMotionOutput(motion);
        ComputeGenericRootMotion(muscle, input, motion, *m_Memory);
        return motion;
    }

    memory::ChainedAllocator m_Allocator{16384};
    ClipMemory* m_Memory = nullptr;
};

TEST_F(GenericRootMotion, WrapsComposeThroughTheClipsEnds)
{
    const ClipMuscleConstant& muscle = Clip();
    // The fraction drops from 0.9 to 0.1, so the step is put together from two parts: 1 - 0.9 up
    // to the end and 0.1 from the start, 0.2 in all. Subtracting the two positions directly would
    // give -0.8.
    EXPECT_NEAR(Run(muscle, 0.9f, 1.1f).m_DX.t.x, 0.2f, 1e-5f);   // forward across the end
    EXPECT_NEAR(Run(muscle, 1.1f, 0.9f).m_DX.t.x, -0.2f, 1e-5f);  // backward across the start
    // 0.25 and 0.75 are exact in binary, so the difference is exactly 0.5 and really tests the
    // limit. Taken as a wrap, the step would come out as -0.5.
    EXPECT_NEAR(Run(muscle, 0.25f, 0.75f).m_DX.t.x, 0.5f, 1e-5f); // exactly 0.5 is no wrap
    EXPECT_NEAR(Run(muscle, 0.25f, 0.75f).m_MotionX.t.x, 0.75f, 1e-5f);
}

TEST_F(GenericRootMotion, KeepsOnlyTheTurnAndOffsetsTheHeight)
{
    // A 30 degree tilt about x holds no turn about y, so nothing of it is left in the root's
    // rotation.
    const MotionOutput tilted = Run(Clip(float4{kSin15, 0, 0, kCos15}), 0.1f, 0.2f);
    ExpectNear4(tilted.m_MotionX.q, float4{0, 0, 0, 1});
    // A reference, so that the settings can be changed between runs while the memory made for this
    // clip remains the right one.
    ClipMuscleConstant& raised = Clip(float4{0, 0, 0, 1}, 0.7f);
    raised.m_KeepOriginalPositionY = true;
    raised.m_Level = 0.25f;
    const MotionOutput level = Run(raised, 0.1f, 0.2f);
    // The clip is held at 0.7, yet both the start and the current height come out at the level of
    // 0.25.
    EXPECT_NEAR(level.m_MotionStartX.t.y, 0.25f, 1e-6f);
    EXPECT_NEAR(level.m_MotionX.t.y, 0.25f, 1e-6f);
    raised.m_OrientationOffsetY = 30.0f;
    const MotionOutput turned = Run(raised, 0.1f, 0.2f);
    ExpectNear4(turned.m_MotionX.q, float4{0, kSin15, 0, kCos15});
    // The offset turns both ends of the step alike, so it shows in the pose but cancels out of the
    // movement between them.
    ExpectNear4(turned.m_DX.q, float4{0, 0, 0, 1});
}

TEST(QuaternionGuard, ZeroLengthNormalisesToIdentity)
{
    ExpectNear4(QuatNormalize(float4{}), float4{0, 0, 0, 1});
    // Left without a reset on purpose of the checks: with no inputs the blend itself has to write
    // the rotation and the gravity weight. The arrays may be null because the count is 0.
    MotionOutput out;
    HumanPoseMask full;
    SetFullBodyMask(full);
    BlendMotionOutputs(out, nullptr, nullptr, 0, true, true, full);
    ExpectNear4(out.m_DX.q, float4{0, 0, 0, 1});
    EXPECT_EQ(out.m_GravityWeight, 0.0f);
}
}

namespace kinemo_test
{
TEST(StateClipSampling, IntegerIndicesOutsideTheTableReadTheDefault)
{
    memory::ChainedAllocator allocator(16384);
    ValueLayout layout = MakeValueLayout(allocator, {kIntValue, kIntValue, kIntValue});
    layout.defaults->m_IntValues[0] = layout.defaults->m_IntValues[1] = layout.defaults->m_IntValues[2] = -7;
    const int32_t table[2] = {111, 222};
    AnimationSetClip entry;
    // Value i reads curve i. An integer curve holds a position in the table rather than the
    // integer itself.
    int16_t indices[3] = {0, 1, 2};
    entry.m_CurveIndexArray[kIntCurveIndices] = indices;
    entry.m_IntegerTable = table;
    entry.m_IntegerTableCount = 2;
    ValueArray* values = CreateValueArray(layout.constant, allocator);
    ValueArrayMask* mask = CreateValueArrayMask(layout.constant, allocator);
    // 1 selects the table's second entry, 222. 2 is one past the end and -1 lies before the
    // beginning, so the tests cover both sides of the range.
    const float curves[3] = {1.0f, 2.0f, -1.0f};
    CurvesToValues(*layout.defaults, entry, curves, 4, *values, *mask);
    EXPECT_EQ(values->m_IntValues[0], 222);
    EXPECT_TRUE(mask->m_IntValues[0]);
    for (uint32_t i : {1u, 2u})
    {
        EXPECT_EQ(values->m_IntValues[i], -7) << i;
        // The mask stays false as well, so later blending treats such a value as not animated
        // instead of as animated to its default.
        EXPECT_FALSE(mask->m_IntValues[i]) << i;
    }
}

TEST(AvatarPipeline, PivotWaitsForTheSecondEvaluationAndTheRootAdvances)
{
    memory::ChainedAllocator allocator(65536);
    ConstantFactory f(&allocator);
    LayerConstant* layer = f.Layer(0);
    // The mask also decides whether foot data gets through a layer, so the whole body is enabled
    // before the feet are examined.
    SetFullBodyMask(layer->m_BodyMask);
    ControllerConstant* controller =
        f.Controller({layer}, {f.Machine({f.State("Walk", {}, {f.SingleClip(0)})})}, f.Parameters({}));
    ValueLayout layout = MakeValueLayout(allocator, {kFloatValue});
    // The root walks along x; the feet stand apart.
    ClipMuscleConstant* clip = MakeClip(allocator,
                                        {Curve(DescribedClipCurve::kStreamed, Line(0, 0, 1, 1), kRootSlot),
                                         Curve(DescribedClipCurve::kConstant, Flat(0.2f), kGoalSlot),
                                         Curve(DescribedClipCurve::kConstant, Flat(-0.2f), kGoalSlot + 7)},
                                        0.0f, 1.0f, true);
    AnimationSet* set = MakeAnimationSet(allocator, *controller, layout, {{0, clip}}, {});
    ControllerRig rig(*controller, *HumanAvatar(f), *set, layout.constant, layout.defaults, &allocator);
    rig.Input().m_FeetPivotActive = 0.0f;
    rig.Evaluate(0.0f);
    // Neither foot has moved, so neither is preferred and the weight lies midway between them.
    EXPECT_EQ(rig.AvatarState().m_PivotWeight, 0.5f); // equal foot speeds of 0
    ExpectNear4(rig.AvatarState().m_Pivot, float4{0.0f, 0.0f, 0.0f, 0.0f});
    rig.Input().m_DeltaTime = 0.1f;
    // The stages are run one at a time from here on, because Evaluate would also advance the root
    // and leave no moment to read its transform between blending and advancing.
    rig.Step(0.1f);
    BlendAvatarLayers(rig.Constants(), rig.Input(), rig.Result(), rig.AvatarState(), rig.Workspace(), rig.SetMemory());
    const xform delta = rig.Result().m_MotionOutput->m_DX;
    EXPECT_NEAR(delta.t.x, 0.1f, 1e-5f); // no pivot correction at feet pivot active 0
    // Copied by value, since advancing overwrites this transform and the last check still needs
    // the old one.
    const xform before = rig.AvatarState().m_AvatarX;
    // Blending already puts the advanced root into the workspace while the state keeps the old
    // one. The delta is applied on the right, in the root's own space, and AdvanceAvatarRoot then
    // brings the state to the same place.
    ExpectNear4(rig.Workspace().m_AvatarX.t, XformMul(before, delta).t);
    AdvanceAvatarRoot(*rig.Constants().m_AvatarConstant, rig.Input(), rig.Result(), rig.AvatarState(), rig.Workspace());
    ExpectNear4(rig.AvatarState().m_AvatarX.t, XformMul(before, delta).t);
}

TEST(AvatarPipeline, GenericRootMotionAdvancesTheRootUnscaled)
{
    memory::ChainedAllocator allocator(65536);
    ConstantFactory f(&allocator);
    ControllerConstant* controller =
        f.Controller({f.Layer(0)}, {f.Machine({f.State("Walk", {}, {f.SingleClip(0)})})}, f.Parameters({}));
    ValueLayout layout = MakeValueLayout(allocator, {kFloatValue});
    ClipMuscleConstant* clip =
        MakeClip(allocator, {Curve(DescribedClipCurve::kStreamed, Line(0, 0, 1, 2), kMotionSlot)}, 0.0f, 1.0f, true);
    // Keeps the stored end transform in line with the curve, which reaches 2 at the clip's end.
    clip->m_MotionStopX.t.x = 2.0f;
    AnimationSet* set = MakeAnimationSet(allocator, *controller, layout, {{0, clip}}, {});
    ControllerRig rig(*controller, *RootMotionAvatar(f), *set, layout.constant, layout.defaults, &allocator);
    rig.Evaluate(0.25f);
    rig.Evaluate(0.25f);
    // The output holds the last step alone: 2 units a second for 0.25 seconds is 0.5. The root has
    // gathered both steps, 0.5 + 0.5 = 1, with no scale applied.
    EXPECT_NEAR(rig.Result().m_MotionOutput->m_DX.t.x, 0.5f, 1e-5f);
    EXPECT_NEAR(rig.AvatarState().m_AvatarX.t.x, 1.0f, 1e-5f);
}
}
