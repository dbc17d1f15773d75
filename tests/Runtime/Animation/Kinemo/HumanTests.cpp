// The human model's tables and construction, human pose arithmetic and
// mirroring, the human clip evaluation, and a human avatar evaluated through
// the pipeline without allocating.
#include <gtest/gtest.h>

#include <cstring>
#include "Runtime/Animation/Kinemo/ClipEvaluation.h"
#include "Runtime/Animation/Kinemo/ClipSampling.h"
#include "Runtime/Animation/Kinemo/HumanTraits.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "tests/Runtime/Animation/Kinemo/EvaluationTestSupport.h"

namespace kinemo_test
{
namespace
{
// A Kinemo allocator that counts what goes through it: every record of the
// evaluation is made through it, and evaluating must not ask it again.
class CountingAllocator : public memory::Allocator
{
public:
    void* Allocate(uint32_t size, uint32_t alignment) override
    {
        // Counts requests and not bytes, so even the smallest record made during evaluation shows
        // up.
        ++m_Allocations;
        return m_Chain.Allocate(size, alignment);
    }
    // Memory stays with the chain, so releasing a record and making it again still raises the
    // count.
    void Deallocate(void*) override {}
    long m_Allocations = 0;

private:
    memory::ChainedAllocator m_Chain{65536};
};

// Compares component by component, so a quaternion and its negation count as different although
// they are the same rotation.
void ExpectNear4(const float4& actual, const float4& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}
}

TEST(HumanTraits, BonesMusclesAndRequiredBones)
{
    EXPECT_EQ(human::MuscleFromBone(13, 0), 38);
    EXPECT_STREQ(human::MuscleName(38), "Left Arm Twist In-Out");
    // From here -1 is the answer both for an axis that no muscle drives and for a bone or axis out
    // of range.
    EXPECT_EQ(human::MuscleFromBone(0, 1), -1);
    EXPECT_EQ(human::MuscleFromBone(15, 1), -1);
    EXPECT_EQ(human::MuscleFromBone(uint32_t(-1), 0), -1);
    EXPECT_EQ(human::MuscleFromBone(13, 3), -1);
    EXPECT_EQ(hand::MuscleFromBone(4, 2), 6);
    EXPECT_EQ(hand::MuscleFromBone(4, 1), -1);
    // Round trip: the bone a muscle names must list that muscle on one of its three axes, which
    // catches the two tables drifting apart.
    for (uint32_t m = 0; m < kBodyDoFCount; ++m)
    {
        const int32_t bone = human::BoneFromMuscle(m);
        ASSERT_GE(bone, 0) << m;
        bool found = false;
        for (uint32_t dof = 0; dof < 3; ++dof)
            found = found || human::MuscleFromBone(uint32_t(bone), dof) == int32_t(m);
        EXPECT_TRUE(found) << m;
    }
    for (uint32_t m = 0; m < kHandDoFCount; ++m)
    {
        const int32_t bone = hand::BoneFromMuscle(m);
        // The hand tables get the same round trip, with muscle numbers counted within one hand.
        bool found = false;
        for (uint32_t dof = 0; dof < 3; ++dof)
            found = found || hand::MuscleFromBone(uint32_t(bone), dof) == int32_t(m);
        EXPECT_TRUE(found) << m;
    }
    uint32_t required = 0;
    for (uint32_t bone = 0; bone < 30; ++bone)
        required += human::RequiredBone(bone) ? 1 : 0;
    EXPECT_EQ(required, 15u);
    // These bones may be absent from an avatar; the construction test below removes two of them.
    for (uint32_t bone : {kChest, kNeck, kLeftShoulder, kRightShoulder, kLeftToes, kRightToes, kLeftEye, kRightEye, kJaw})
        EXPECT_FALSE(human::RequiredBone(bone)) << human::BoneName(bone);
    EXPECT_EQ(human::BoneDefaultAxes(kLeftLowerLeg).upperLimit[1], 0.0f);
    // A goal takes seven slots, three for position and four for rotation: 14 to 16, then 17 to 20
    // for the left foot.
    EXPECT_STREQ(human::ClipSlotName(14), "LeftFootT.x");
    EXPECT_STREQ(human::ClipSlotName(20), "LeftFootQ.w");
    EXPECT_STREQ(human::ClipSlotName(94), "LeftHand.Thumb.1 Stretched");
    EXPECT_STREQ(human::ClipSlotName(95), "LeftHand.Thumb.Spread");
    EXPECT_STREQ(human::ClipSlotName(133), "RightHand.Little.3 Stretched");
    float4 offset;
    human::GetGoalOrientationOffset(3, offset);
    // A quarter turn about y: 0.707107 is both the sine and the cosine of half of 90 degrees.
    ExpectNear4(offset, float4{0.0f, 0.707107f, 0.0f, 0.707107f});
}

TEST(HumanConstruction, MassesSumToOneAndMoveToPresentBones)
{
    memory::ChainedAllocator allocator(16384);
    // Built without skeletons, with 2 handles and 3 colliders, the counts checked below.
    Human* human = CreateHuman(nullptr, nullptr, 2, 3, allocator);
    float sum = 0.0f;
    for (uint32_t bone = 0; bone < kHumanBoneCount; ++bone)
        sum += human->m_HumanBoneMass[bone];
    EXPECT_NEAR(sum, 1.0f, 1e-6f);
    // Masses are stored as shares of the 82.5 total, which is why they sum to one.
    EXPECT_NEAR(human->m_HumanBoneMass[kChest], 24.0f / 82.5f, 1e-7f);
    EXPECT_EQ(human->m_Handles.size, 2u);
    EXPECT_EQ(human->m_Handles[1].m_ParentHumanIndex, uint32_t(-1));
    EXPECT_EQ(human->m_ColliderArray.size, 3u);
    EXPECT_EQ(human->m_ColliderArray[2].m_Type, 1u);
    EXPECT_EQ(human->m_Scale, 1.0f);
    EXPECT_FALSE(human->m_HasLeftHand);
    // Gives each bone but chest and neck an index; those two keep the value from CreateHuman,
    // which HumanAdjustMass takes as absent.
    for (uint32_t bone = 0; bone < kHumanBoneCount; ++bone)
        if (bone != kChest && bone != kNeck)
            human->m_HumanBoneIndex[bone] = int32_t(bone);
    HumanAdjustMass(*human);
    // The spine takes the chest's mass and also the neck's, since the chest is absent too: 27.5 /
    // 82.5, a third of the body. The sum stays one.
    EXPECT_NEAR(human->m_HumanBoneMass[kSpine], (2.5f + 24.0f + 1.0f) / 82.5f, 1e-6f);
    EXPECT_EQ(human->m_HumanBoneMass[kChest], 0.0f);
    EXPECT_EQ(human->m_HumanBoneMass[kNeck], 0.0f);
    Axes axes;
    // Set to a value that cannot be the result, so the 1.0 below proves that the call writes
    // defaults for an absent bone.
    axes.m_Length = 7.0f;
    GetHumanBoneAxes(axes, *human, kChest);
    EXPECT_EQ(axes.m_Length, 1.0f);
    EXPECT_EQ(axes.m_Type, 3u);
    ExpectNear4(axes.m_Limit.m_Max, float4{-1, -1, -1, -1});
}

TEST(HumanPoseArithmetic, WeightComposeAndMirror)
{
    xform x;
    x.t = float4{1, 2, 3, 0};
    x.q = QuatNormalize(float4{0.3f, 0.1f, 0.2f, 0.9f});
    x.s = float4{2, 2, 2, 1};
    // Weight zero gives no translation and the identity rotation, not a zero quaternion.
    const xform none = WeightXform(x, Splat4(0.0f));
    ExpectNear4(none.t, float4{});
    ExpectNear4(none.q, float4{0, 0, 0, 1});
    const xform whole = WeightXform(x, Splat4(1.0f));
    ExpectNear4(whole.q, x.q);
    // The scale of 2 is gone even at full weight: weighting keeps translation and rotation and
    // returns a scale of one.
    ExpectNear4(whole.s, float4{1, 1, 1, 1});

    HumanPose pose, copy, half;
    InitHumanPose(pose);
    // Entries differ from one another, so a mirror that swaps the wrong pair cannot pass by
    // accident.
    for (uint32_t i = 0; i < kBodyDoFCount; ++i)
        pose.m_DoFArray[i] = 0.01f * float(i + 1);
    for (uint32_t i = 0; i < kHandDoFCount; ++i)
    {
        // Left values are positive and right ones negative, which makes a missing swap of the
        // hands visible.
        pose.m_LeftHandPose.m_DoFArray[i] = 0.1f + 0.01f * float(i);
        pose.m_RightHandPose.m_DoFArray[i] = -0.2f - 0.01f * float(i);
    }
    for (uint32_t g = 0; g < kHumanGoalCount; ++g)
    {
        pose.m_GoalArray[g].m_X.t = float4{0.2f + float(g), 0.1f * float(g), -0.3f, 0.0f};
        pose.m_GoalArray[g].m_X.q = QuatNormalize(float4{0.1f * float(g), 0.2f, -0.1f, 0.95f});
        pose.m_GoalArray[g].m_WeightT = 0.5f;
    }
    pose.m_RootX.t = float4{0.3f, 0.9f, 0.1f, 0.0f};
    pose.m_RootX.q = QuatNormalize(float4{0.0f, 0.3f, 0.1f, 0.9f});
    copy = pose;
    InitHumanPose(half);
    WeightHumanPose(half, pose, 0.5f);
    EXPECT_NEAR(half.m_DoFArray[10], 0.5f * pose.m_DoFArray[10], 1e-7f);
    EXPECT_NEAR(half.m_GoalArray[1].m_X.t.x, 0.5f * pose.m_GoalArray[1].m_X.t.x, 1e-7f);
    // The goal's own weight of 0.5 is not carried over; the target keeps the zero from
    // InitHumanPose.
    EXPECT_EQ(half.m_GoalArray[1].m_WeightT, 0.0f);

    HumanPose identity;
    InitHumanPose(identity);
    // The target is also the first operand, so this checks composing in place as well as the
    // identity as neutral element.
    ComposeHumanPoses(copy, copy, identity);
    ExpectNear4(copy.m_RootX.t, pose.m_RootX.t);
    EXPECT_EQ(copy.m_DoFArray[5], pose.m_DoFArray[5]);

    // Mirroring twice restores the pose; once moves the left foot to the right at -x.
    HumanPose mirrored = pose;
    MirrorHumanPose(mirrored);
    // Goal 0 stood at x 0.2, so goal 1 now holds -0.2 in place of its former 1.2.
    EXPECT_NEAR(mirrored.m_GoalArray[1].m_X.t.x, -0.2f, 1e-7f);
    // Paired arm muscles trade places with their sign kept, while a muscle without a partner, such
    // as 1 below, stays and changes sign.
    EXPECT_EQ(mirrored.m_DoFArray[kLeftArmDoF], pose.m_DoFArray[kRightArmDoF]);
    EXPECT_EQ(mirrored.m_DoFArray[1], -pose.m_DoFArray[1]);
    EXPECT_EQ(mirrored.m_LeftHandPose.m_DoFArray[3], pose.m_RightHandPose.m_DoFArray[3]);
    EXPECT_EQ(mirrored.m_GoalArray[0].m_WeightT, 0.5f);
    MirrorHumanPose(mirrored);
    for (uint32_t g = 0; g < kHumanGoalCount; ++g)
    {
        ExpectNear4(mirrored.m_GoalArray[g].m_X.t, pose.m_GoalArray[g].m_X.t);
        ExpectNear4(mirrored.m_GoalArray[g].m_X.q, pose.m_GoalArray[g].m_X.q);
    }
    ExpectNear4(mirrored.m_RootX.q, pose.m_RootX.q);
    // Exact equality holds here because swapping and negating floats loses nothing, unlike the
    // quaternions above.
    for (uint32_t i = 0; i < kBodyDoFCount; ++i)
        EXPECT_EQ(mirrored.m_DoFArray[i], pose.m_DoFArray[i]) << i;
}

// Foot heights are stored relative to the body root, so the root's height has to be added before
// the lowest point is chosen.
TEST(HumanClip, HeightFromFeetFollowsTheLowest)
{
    memory::ChainedAllocator allocator(16384);
    // The body root at 0.85, the feet below it at 0.61 and 0.73.
    std::vector<DescribedClipCurve> curves = {Curve(DescribedClipCurve::kConstant, Flat(0.85f), kRootSlot + 1),
                                              Curve(DescribedClipCurve::kConstant, Flat(0.61f - 0.85f), kGoalSlot + 1),
                                              Curve(DescribedClipCurve::kConstant, Flat(0.73f - 0.85f), kGoalSlot + 7 + 1)};
    ClipMuscleConstant* muscle = MakeClip(allocator, curves);
    muscle->m_HeightFromFeet = true;
    ClipMemory* memory = CreateClipMemory(muscle->m_Clip.Get(), 3, allocator);
    float values[3];
    // Sampled values follow the order of the curves: 0 is the root height, 1 and 2 are the two
    // feet.
    SampleClip(*muscle->m_Clip, 0.5f, *memory, values);
    ClipEvaluationInput input;
    input.m_NormalizedTime = 0.5f;
    input.m_PreviousNormalizedTime = 0.4f;
    MotionOutput motion;
    ResetMotionOutput(motion);
    HumanPose pose;
    InitHumanPose(pose);
    // Runs before EvaluateHumanClip, with the same input, motion and clip memory, as in the
    // fixture further down.
    ComputePrevHumanRootAndFeet(*muscle, input, motion, *memory);
    EvaluateHumanClip(*muscle, input, values, motion, pose, *memory);
    // The lowest foot, 0.61, goes to the motion, and the pose keeps the remaining 0.24, so
    // together they still give the root's 0.85.
    EXPECT_NEAR(motion.m_MotionX.t.y, 0.61f, 1e-6f);
    EXPECT_NEAR(pose.m_RootX.t.y, 0.85f - 0.61f, 1e-6f);
    // Feet above the root: the root's height.
    values[1] = values[2] = 0.2f;
    // Both feet are now at 0.85 + 0.2 = 1.05, so the root itself is the lowest of the three.
    EvaluateHumanClip(*muscle, input, values, motion, pose, *memory);
    EXPECT_NEAR(motion.m_MotionX.t.y, 0.85f, 1e-6f);
}

TEST(HumanAvatar, TreeOfTwoPosesBlendsWithoutAllocating)
{
    // Declared first so that it outlives the factory and the rig, which both work with its memory.
    CountingAllocator allocator;
    ConstantFactory f(&allocator);
    ValueArrayConstant* parameters = f.Parameters({{"Blend", kFloatValue}});
    LayerConstant* layer = f.Layer(0);
    SetFullBodyMask(layer->m_BodyMask);
    ControllerConstant* controller =
        f.Controller({layer}, {f.Machine({f.State("Move", {}, {f.Tree1d("Blend", {0.0f, 1.0f}, {0, 1})})})}, parameters);
    AvatarConstant* avatar = HumanAvatar(f);
    ValueLayout layout = MakeValueLayout(allocator, {kFloatValue});
    std::map<uint32_t, ClipMuscleConstant*> clips;
    for (uint32_t c = 0; c < 2; ++c)
    {
        // Zero for the first clip and one for the second: the body muscle is 0.2 or 0.6 and the
        // left hand muscle 0 or 0.3.
        const float k = float(c);
        clips[c] = MakeClip(allocator,
                            {Curve(DescribedClipCurve::kStreamed, Line(0, 0, 1, 1.0f + k), kRootSlot),
                             Curve(DescribedClipCurve::kConstant, Flat(0.9f), kRootSlot + 1),
                             Curve(DescribedClipCurve::kDense, Line(0, 0.2f + 0.4f * k, 1, 0.2f + 0.4f * k), kBodyMuscleSlot),
                             Curve(DescribedClipCurve::kConstant, Flat(-0.1f), kGoalSlot + 1),
                             Curve(DescribedClipCurve::kConstant, Flat(0.3f * k), kLeftHandMuscleSlot + 2)},
                            0.0f, 1.0f, true);
    }
    AnimationSet* set = MakeAnimationSet(allocator, *controller, layout, clips, {});
    ControllerRig rig(*controller, *avatar, *set, layout.constant, layout.defaults, &allocator);
    // Both pointers have to exist before the run, as the output pose is dereferenced at the end.
    ASSERT_NE(rig.Result().m_HumanPoseOutput, nullptr);
    ASSERT_NE(rig.Workspace().m_HumanPoseWs, nullptr);
    rig.Float("Blend") = 0.5f;
    // One evaluation before the counts are taken, so that work done only on the first frame is not
    // held against the later ones.
    rig.Evaluate(0.02f);
    const long records = allocator.m_Allocations;
    // The allocator sees the evaluation's own records; the engine's total shows memory taken
    // elsewhere, for instance by a container.
    const size_t engineMemory = GetMemoryManager().GetTotalAllocatedMemory();
    // With the first call this makes 31 frames of 0.02, up to 0.62, so the clips, which run from 0
    // to 1, do not wrap.
    for (int frame = 0; frame < 30; ++frame)
        rig.Evaluate(0.02f);
    EXPECT_EQ(allocator.m_Allocations, records);
    EXPECT_EQ(GetMemoryManager().GetTotalAllocatedMemory(), engineMemory);
    const HumanPose& pose = *rig.Result().m_HumanPoseOutput;
    // Halfway between the clips: (0.2 + 0.6) / 2 = 0.4, and for the left hand (0 + 0.3) / 2 =
    // 0.15.
    EXPECT_NEAR(pose.m_DoFArray[0], 0.4f, 1e-5f);
    EXPECT_NEAR(pose.m_LeftHandPose.m_DoFArray[2], 0.15f, 1e-5f);
    EXPECT_NEAR(rig.Result().m_HumanPoseBaseOutput->m_DoFArray[0], 0.4f, 1e-5f);
    // The root's height went into each clip's motion; the pose keeps the root relative to it.
    EXPECT_NEAR(rig.ControllerScratch().m_ClipSlots->m_MotionOutputs[1]->m_MotionX.t.y, 0.9f, 1e-5f);
    EXPECT_NEAR(pose.m_RootX.t.y, 0.0f, 1e-5f);
    // Both root curves rise along x, so the blended step is positive and the avatar has moved
    // forward.
    EXPECT_GT(rig.Result().m_MotionOutput->m_DX.t.x, 0.0f);
    EXPECT_GT(rig.AvatarState().m_AvatarX.t.x, 0.0f);
    EXPECT_EQ(rig.ControllerScratch().m_EvaluatedClipCount, 2u);
}
}

namespace kinemo_test
{
// One looping clip evaluated directly, without controller or avatar. GoogleTest builds a new
// fixture for each test, so flags that a test sets on the clip do not reach the next one.
class HumanClipFlags : public ::testing::Test
{
protected:
    HumanClipFlags()
    {
        // The root rising along x, a muscle at 0.2, the left hand goal at x 0.3.
        m_Muscle = MakeClip(m_Allocator,
                            {Curve(DescribedClipCurve::kStreamed, Line(0, 0, 1, 1), kRootSlot),
                             Curve(DescribedClipCurve::kConstant, Flat(0.2f), kBodyMuscleSlot + 1),
                             Curve(DescribedClipCurve::kConstant, Flat(0.3f), kGoalSlot + 14)},
                            0.0f, 1.0f, true);
        // Three values, one per curve, matching the array that Evaluate samples into.
        m_Memory = CreateClipMemory(m_Muscle->m_Clip.Get(), 3, m_Allocator);
    }

    // Motion and pose are reset on each call, so a second evaluation in a test does not build on
    // the first. The clip memory is kept between calls.
    void Evaluate(float previous, float current, bool mirror = false, int32_t target = 0, float targetTime = 1.0f)
    {
        ClipEvaluationInput input;
        input.m_PreviousNormalizedTime = previous;
        input.m_NormalizedTime = current;
        input.m_Mirror = mirror;
        input.m_TargetIndex = target;
        input.m_TargetNormalizedTime = targetTime;
        ResetMotionOutput(m_Motion);
        InitHumanPose(m_Pose);
        ComputePrevHumanRootAndFeet(*m_Muscle, input, m_Motion, *m_Memory);
        float values[3];
        float normalized, cycles;
        // The clip runs from 0 to 1, so its time equals the phase: 0.4 samples the root at x 0.4.
        SampleClip(*m_Muscle->m_Clip, ComputeClipTime(current, 0.0f, 1.0f, 0.0f, true, false, normalized, cycles), *m_Memory,
                   values);
        EvaluateHumanClip(*m_Muscle, input, values, m_Motion, m_Pose, *m_Memory);
    }

    // Stands before the pointers because the constructor takes their records from it. They belong
    // to the allocator and are not deleted here.
    memory::ChainedAllocator m_Allocator{16384};
    ClipMuscleConstant* m_Muscle;
    ClipMemory* m_Memory;
    MotionOutput m_Motion;
    HumanPose m_Pose;
};

TEST_F(HumanClipFlags, MirrorInTheInputAndTheClipCancels)
{
    Evaluate(0.2f, 0.4f, true);
    EXPECT_NEAR(m_Pose.m_DoFArray[1], -0.2f, 1e-6f); // a side muscle changes sign
    // The curve at goal slot 14 belongs to goal 2, as 14 / 7 = 2. Mirrored, its 0.3 appears on
    // goal 3 as -0.3.
    EXPECT_NEAR(m_Pose.m_GoalArray[3].m_X.t.x, -0.3f, 1e-6f);
    // With both flags set the two mirrorings undo each other, so muscle and goal return to the
    // curves' own values.
    m_Muscle->m_Mirror = true;
    Evaluate(0.2f, 0.4f, true);
    EXPECT_NEAR(m_Pose.m_DoFArray[1], 0.2f, 1e-6f);
    EXPECT_NEAR(m_Pose.m_GoalArray[2].m_X.t.x, 0.3f, 1e-6f);
}

TEST_F(HumanClipFlags, LoopBlendAddsThePhasesShareOfTheDelta)
{
    m_Muscle->m_LoopBlend = true;
    // The delta is weighted by the phase: nothing at 0, and at 0.75 it adds 0.375 for a muscle of
    // 0.575.
    m_Muscle->m_DeltaPose.m_DoFArray[1] = 0.5f;
    Evaluate(0.0f, 0.0f);
    EXPECT_NEAR(m_Pose.m_DoFArray[1], 0.2f, 1e-6f);
    Evaluate(0.5f, 0.75f);
    EXPECT_NEAR(m_Pose.m_DoFArray[1], 0.2f + 0.75f * 0.5f, 1e-6f);
}

TEST_F(HumanClipFlags, ATargetAtTheEndTakesTheStopRoot)
{
    m_Muscle->m_StartX.t.x = 0.0f;
    // The stop root is the start minus the delta, 0 - (-1) = 1, so a negative delta stands for
    // forward movement.
    m_Muscle->m_DeltaPose.m_RootX.t.x = -1.0f; // the last frame one unit on
    Evaluate(0.2f, 0.4f, false, 1, 1.0f);
    // The target root relative to the current motion: the stop root at x 1 from x 0.4.
    EXPECT_NEAR(m_Motion.m_TargetX.t.x, 0.6f, 1e-5f);
    // Before the end the target comes from the root curve instead: x 0.9 less the current 0.4
    // gives 0.5.
    Evaluate(0.2f, 0.4f, false, 1, 0.9f);
    EXPECT_NEAR(m_Motion.m_TargetX.t.x, 0.5f, 1e-5f);
}
}
