// Transforms, skeletons and poses, their builders, human poses, the damped
// float step and the pin names, against numbers numpy and zlib computed.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>
#include "Runtime/Animation/Kinemo/DampedFloat.h"
#include "Runtime/Animation/Kinemo/EvaluationRecords.h"
#include "Runtime/Animation/Kinemo/Human.h"
#include "Runtime/Animation/Kinemo/PinNames.h"
#include "Runtime/Animation/Kinemo/Skeleton.h"
#include "tests/Runtime/Animation/Kinemo/KinemoTestSupport.h"

using namespace kinemo_test;

namespace
{
#include "tests/Runtime/Animation/Kinemo/KinemoReference.inc"

// Runs the maths and the record functions on small inputs whose results are stored reference rows
// or can be worked out by hand. The helpers turn a row into a transform, compare transforms lane
// by lane and make unrotated transforms with a uniform scale. Tests that need skeletons or poses
// build them with a factory of their own, so no records pass between tests. Inside a test, later
// blocks often reuse or overwrite poses that earlier ones filled, so their order matters.
xform FromRow(const float* row)
{
    xform x;
    // A row is ten floats: three of translation, four of rotation with w last, three of scale. The
    // fourth lanes of translation and scale are not stored and are set to 0 and 1.
    x.t = float4{row[0], row[1], row[2], 0.0f};
    x.q = float4{row[3], row[4], row[5], row[6]};
    x.s = float4{row[7], row[8], row[9], 1.0f};
    return x;
}

// Lanes are compared one by one, so a quaternion and its negation count as different although they
// turn the same way.
void ExpectNear(const float4& a, const float4& b, float tolerance, const char* what)
{
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
    EXPECT_NEAR(a.w, b.w, tolerance) << what;
}

// A tolerance of 0 asks for equal values, though 0 and -0 still match.
void ExpectNear(const xform& a, const xform& b, float tolerance)
{
    ExpectNear(a.t, b.t, tolerance, "translation");
    ExpectNear(a.q, b.q, tolerance, "rotation");
    ExpectNear(a.s, b.s, tolerance, "scale");
}

// The rotation stays as the constructor of xform sets it.
xform At(float x, float y, float z, float scale = 1.0f)
{
    xform t;
    t.t = float4{x, y, z, 0.0f};
    t.s = float4{scale, scale, scale, 1.0f};
    return t;
}
}

// The inverse starts from the stored composition and not from the result of XformMul, so an error
// in one function cannot cancel an error in the other.
TEST(Transforms, CompositionsMatchNumpy)
{
    for (const auto& reference : kReferenceXforms)
    {
        const xform parent = FromRow(reference.parent);
        const xform child = FromRow(reference.child);
        ExpectNear(XformMul(parent, child), FromRow(reference.composed), 1e-5f);
        // Composing then taking the parent away gives the child back.
        ExpectNear(XformInvMul(parent, FromRow(reference.composed)), child, 1e-5f);
    }
    // A zero scale divides to the largest finite value of its sign.
    EXPECT_EQ(Reciprocal(0.0f), FLT_MAX);
    // -0 compares equal to 0, so this result depends on the sign bit and would be lost by a plain
    // comparison with zero.
    EXPECT_EQ(Reciprocal(-0.0f), -FLT_MAX);
    EXPECT_EQ(Reciprocal(4.0f), 0.25f);
}

// The composition runs four lanes at a time where the processor has them; it
// must give exactly the bits of its definition in the four-float helpers:
// the rotated, scaled child offset added to the parent's, the normalised
// product of the rotations and the product of the scales.
TEST(Transforms, CompositionEqualsItsDefinitionBitForBit)
{
    // The fixed seed repeats the same cases on every run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> any(-3.0f, 3.0f);
    // The w passed in is drawn before x, y and z, and braces evaluate from left to right, so the
    // order of the draws is fixed.
    auto four = [&](float w) { return float4{any(random), any(random), any(random), w}; };
    std::vector<std::pair<xform, xform>> cases;
    for (int i = 0; i < 200; ++i)
    {
        xform a, b;
        a.t = four(0.0f);
        // These rotations are not of unit length, which makes the normalising step count in the
        // comparison.
        a.q = four(any(random));
        a.s = four(1.0f);
        b.t = four(0.0f);
        b.q = four(any(random));
        b.s = four(1.0f);
        cases.push_back({a, b});
    }
    // Signed zeros, a zero rotation (the identity) and a zero scale.
    xform zeros;
    zeros.t = float4{-0.0f, 0.0f, -0.0f, 0.0f};
    zeros.q = float4{-0.0f, -0.0f, 0.0f, 0.0f};
    zeros.s = float4{0.0f, -1.0f, 2.0f, 1.0f};
    // The zero transform is tried once as the parent and once as the child, because the
    // composition treats its two sides differently.
    cases.push_back({zeros, cases[0].second});
    cases.push_back({cases[1].first, zeros});
    // Bytes are compared because == would accept 0 for -0 and would reject a NaN that matches
    // itself.
    auto same = [](const float4& x, const float4& y) { return std::memcmp(&x, &y, sizeof(float4)) == 0; };
    for (const auto& [a, b] : cases)
    {
        // The parent's scale applies before its rotation; with unequal scales per axis, as here,
        // the other order gives a different offset.
        const float4 moved = QuatRotate(a.q, a.s * b.t);
        // The w lane skips the rotation and takes the parent's scale alone: for these cases 0 + 1
        // * 0 = 0.
        const float4 t{a.t.x + moved.x, a.t.y + moved.y, a.t.z + moved.z, a.t.w + a.s.w * b.t.w};
        const xform composed = XformMul(a, b);
        EXPECT_TRUE(same(composed.t, t));
        EXPECT_TRUE(same(composed.q, QuatNormalize(QuatMul(a.q, b.q))));
        EXPECT_TRUE(same(composed.s, a.s * b.s));
    }
}

TEST(Skeletons, BuildersMakeRootsIdentitiesAndIDMaps)
{
    ConstantFactory f;
    const Skeleton& three = *CreateSkeleton(3, 0, f.Allocator());
    EXPECT_EQ(three.m_Count, 3u);
    for (uint32_t i = 0; i < 3; ++i)
    {
        // -1 stands for none, so every node of a new skeleton is a root without axes until someone
        // links it.
        EXPECT_EQ(three.m_Node[i].m_ParentId, -1);
        EXPECT_EQ(three.m_Node[i].m_AxesId, -1);
    }
    EXPECT_TRUE(three.m_AxesArray.data.IsNull());
    const SkeletonPose& pose = *CreateSkeletonPose(three, f.Allocator());
    ASSERT_EQ(pose.m_X.size, 3u);
    for (uint32_t i = 0; i < 3; ++i)
        ExpectNear(pose.m_X[i], xform(), 0.0f);
    const Axes& axes = CreateSkeleton(1, 2, f.Allocator())->m_AxesArray[1];
    EXPECT_EQ(axes.m_Type, 3u);
    EXPECT_EQ(axes.m_Length, 1.0f);
    EXPECT_EQ(axes.m_Limit.m_Min.x, 1.0f);
    EXPECT_EQ(axes.m_Limit.m_Max.w, -1.0f);
    EXPECT_EQ(axes.m_PostQ.w, 1.0f);

    const Skeleton& a = *f.MakeSkeleton({-1, 0}, {5, 9});
    const Skeleton& b = *f.MakeSkeleton({-1, 0, 0}, {9, 7, 5});
    int32_t index[2], reverse[3];
    // For each node of a this gives the node of b with the same ID: 5 is b's node 2 and 9 is its
    // node 0.
    SkeletonBuildIndexArray(index, a, b);
    EXPECT_EQ((std::vector<int32_t>(index, index + 2)), (std::vector<int32_t>{2, 0}));
    // The reverse map is derived from the first one: b's IDs 9, 7, 5 lead to a's nodes 1, none and
    // 0, with -1 for the ID that a lacks.
    SkeletonBuildReverseIndexArray(reverse, index, a, b);
    EXPECT_EQ((std::vector<int32_t>(reverse, reverse + 3)), (std::vector<int32_t>{1, -1, 0}));

    // A copy by ID moves each source node onto the target node of its ID.
    SkeletonPose& source = *CreateSkeletonPose(a, f.Allocator());
    SkeletonPose& target = *CreateSkeletonPose(b, f.Allocator());
    source.m_X[0] = At(1, 0, 0);
    source.m_X[1] = At(2, 0, 0);
    SkeletonPoseCopyByID(a, source, b, target);
    EXPECT_EQ(target.m_X[2].t.x, 1.0f);
    EXPECT_EQ(target.m_X[0].t.x, 2.0f);
    // Node 1 has the ID 7, which the source does not know, so it keeps the translation it was
    // created with.
    EXPECT_EQ(target.m_X[1].t.x, 0.0f);

    // Records from the factory are not destroyed one by one, so the destroy functions are
    // exercised here on a heap allocator, including a null pose.
    memory::KinemoAllocator heap(kMemAnimation);
    Skeleton* owned = CreateSkeleton(4, 1, heap);
    DestroySkeletonPose(CreateSkeletonPose(*owned, heap), heap);
    DestroySkeleton(owned, heap);
    DestroySkeletonPose(nullptr, heap);
}

TEST(Skeletons, GlobalToLocalDividesByTheParentScale)
{
    ConstantFactory f;
    const Skeleton& skeleton = *f.MakeSkeleton({-1, 0}, {1, 2});
    SkeletonPose& global = *CreateSkeletonPose(skeleton, f.Allocator());
    SkeletonPose& local = *CreateSkeletonPose(skeleton, f.Allocator());
    global.m_X[0] = At(0, 1, 0, 2.0f);
    global.m_X[1] = At(0, 2, 0, 3.0f);
    SkeletonPoseComputeLocal(skeleton, global, local);
    // The offset of 1 between the nodes is divided by the parent's scale, 1 / 2 = 0.5, and the
    // scales divide to 3 / 2 = 1.5.
    ExpectNear(local.m_X[1].t, float4{0, 0.5f, 0, 0}, 1e-6f, "child translation");
    ExpectNear(local.m_X[1].s, float4{1.5f, 1.5f, 1.5f, 1}, 1e-6f, "child scale");
    ExpectNear(local.m_X[0], global.m_X[0], 0.0f);

    // A parent scale of 0 gives finite values where an exact division would not.
    global.m_X[0] = At(0, 1, 0, 0.0f);
    // The offset and the child's scale are both 1 here, so multiplying by the largest finite
    // reciprocal stays finite; a factor above 1 would overflow to infinity.
    global.m_X[1] = At(0, 2, 0, 1.0f);
    SkeletonPoseComputeLocal(skeleton, global, local);
    for (float lane : {local.m_X[1].t.x, local.m_X[1].t.y, local.m_X[1].s.x, local.m_X[1].s.w})
        EXPECT_TRUE(std::isfinite(lane)) << lane;
    EXPECT_EQ(local.m_X[1].s.x, FLT_MAX);

    // One node: the root alone is copied.
    const Skeleton& single = *f.MakeSkeleton({-1}, {1});
    SkeletonPose& one = *CreateSkeletonPose(single, f.Allocator());
    SkeletonPose& oneLocal = *CreateSkeletonPose(single, f.Allocator());
    one.m_X[0] = At(4, 5, 6);
    SkeletonPoseComputeLocal(single, one, oneLocal);
    EXPECT_EQ(oneLocal.m_X[0].t.z, 6.0f);
}

TEST(Skeletons, NodeConversionsWalkTheChainToTheStopNode)
{
    ConstantFactory f;
    // 0 > 1 > 2 > 3, and 0 > 4.
    const Skeleton& skeleton = *f.MakeSkeleton({-1, 0, 1, 2, 0}, {1, 2, 3, 4, 5});
    SkeletonPose& local = *CreateSkeletonPose(skeleton, f.Allocator());
    // Each node has its own y, so mixed-up nodes show, and the scales multiply down the chain:
    // node 3 reaches 2 * 2 * 2 * 2 = 16.
    for (uint32_t i = 0; i < 5; ++i)
        local.m_X[i] = At(1, float(i), 0, 2.0f);
    // A turn of 0.8 radians about y, written with its half angle. From node 2 on, the order of
    // multiplication changes the result.
    local.m_X[2].q = float4{0, std::sin(0.4f), 0, std::cos(0.4f)};
    SkeletonPose& whole = *CreateSkeletonPose(skeleton, f.Allocator());
    SkeletonPoseLocalToGlobal(skeleton, local, whole);

    // To the root: the whole pose's values.
    SkeletonPose& global = *CreateSkeletonPose(skeleton, f.Allocator());
    // The walk from node 3 to node 0 fills these four nodes; node 4 is on another branch and is
    // not compared.
    NodeLocalToGlobal(skeleton, local, global, 3, 0);
    for (uint32_t i = 0; i < 4; ++i)
        ExpectNear(global.m_X[i], whole.m_X[i], 1e-5f);
    // Stopping at the node itself uses the parent's stored global transform.
    global.m_X[2] = xform();
    // Node 2 was just overwritten with an identity, so node 3 comes out as its own local transform
    // only if the stored parent is used and not recomputed.
    NodeLocalToGlobal(skeleton, local, global, 3, 3);
    ExpectNear(global.m_X[3], XformMul(xform(), local.m_X[3]), 1e-6f);

    // Back to local in place, child first, up to and including the stop node.
    SkeletonPose& inPlace = *CreateSkeletonPose(skeleton, f.Allocator());
    CopySkeletonPose(whole, inPlace);
    // Source and target are the same pose, so the order is essential: node 3 needs node 2 while it
    // is still global. Node 0 lies above the stop node and stays global.
    NodeGlobalToLocal(skeleton, inPlace, inPlace, 3, 1);
    for (uint32_t i = 1; i < 4; ++i)
        ExpectNear(inPlace.m_X[i], local.m_X[i], 1e-5f);
    ExpectNear(inPlace.m_X[0], whole.m_X[0], 0.0f);

    // Rotations only.
    SkeletonPose& rotations = *CreateSkeletonPose(skeleton, f.Allocator());
    NodeRotationLocalToGlobal(skeleton, local, rotations, 3, 0);
    ExpectNear(rotations.m_X[3].q, whole.m_X[3].q, 1e-6f, "global rotation");
    // The translation is still that of the new pose, which shows that the rotation walk leaves
    // positions alone.
    EXPECT_EQ(rotations.m_X[3].t.x, 0.0f);
    NodeRotationGlobalToLocal(skeleton, rotations, rotations, 3, 0);
    ExpectNear(rotations.m_X[2].q, local.m_X[2].q, 1e-6f, "local rotation");

    // Copies: the shorter length, and to given nodes.
    const Skeleton& two = *f.MakeSkeleton({-1, 0}, {1, 2});
    SkeletonPose& shorter = *CreateSkeletonPose(two, f.Allocator());
    // Five nodes go into a pose of two, so the copy has to end at the shorter length.
    CopySkeletonPose(whole, shorter);
    ExpectNear(shorter.m_X[1], whole.m_X[1], 0.0f);
    SkeletonPose& scattered = *CreateSkeletonPose(skeleton, f.Allocator());
    const int32_t indexes[] = {4, 2};
    // Source node i goes to node indexes[i]: 0 to 4 and 1 to 2.
    CopySkeletonPoseToIndices(shorter, scattered, 2, indexes);
    ExpectNear(scattered.m_X[4], whole.m_X[0], 0.0f);
    ExpectNear(scattered.m_X[2], whole.m_X[1], 0.0f);
}

TEST(HumanPoses, CopiesFoldsAndResets)
{
    HumanPose source, destination;
    source.m_RootX = At(1, 2, 3);
    source.m_GoalArray[2].m_X = At(4, 0, 0);
    source.m_GoalArray[2].m_WeightT = 0.5f;
    source.m_LookAtPosition = float4{9, 9, 9, 0};
    // Each value equals its own index, so a sum checked later tells which entries went into it.
    for (uint32_t i = 0; i < kBodyDoFCount; ++i)
        source.m_DoFArray[i] = float(i);
    source.m_RightHandPose.m_DoFArray[19] = 0.25f;
    destination.m_GoalArray[2].m_WeightT = 0.75f;

    // With the flag true the root transform is left out, while the body and hand values still come
    // across.
    CopyHumanPose(destination, source, true);
    EXPECT_EQ(destination.m_RootX.t.x, 0.0f);
    EXPECT_EQ(destination.m_DoFArray[51], 51.0f);
    EXPECT_EQ(destination.m_RightHandPose.m_DoFArray[19], 0.25f);
    // With the flag false the root is copied too. The goal weight and the look-at position stay
    // the destination's own in both calls, 0.75 and 0.
    CopyHumanPose(destination, source, false);
    EXPECT_EQ(destination.m_RootX.t.z, 3.0f);
    EXPECT_EQ(destination.m_GoalArray[2].m_X.t.x, 4.0f);
    EXPECT_EQ(destination.m_GoalArray[2].m_WeightT, 0.75f);
    EXPECT_EQ(destination.m_LookAtPosition.x, 0.0f);

    Human human;
    for (uint32_t bone = 0; bone < kHumanBoneCount; ++bone)
        human.m_HumanBoneIndex[bone] = int32_t(bone);
    // With every bone present there is nothing to fold, so the values must stay exactly equal.
    HumanPose folded = source;
    FoldMissingBoneMuscles(human, folded);
    for (uint32_t i = 0; i < kBodyDoFCount; ++i)
        EXPECT_EQ(folded.m_DoFArray[i], source.m_DoFArray[i]);
    // Without neck, chest and left shoulder: onto head, spine and the upper arm.
    human.m_HumanBoneIndex[kNeck] = -1;
    human.m_HumanBoneIndex[kChest] = -1;
    human.m_HumanBoneIndex[kLeftShoulder] = -1;
    FoldMissingBoneMuscles(human, folded);
    // The neck's and the chest's values are added in full to the bones that take over: 9 + 6 = 15
    // here, and 0 + 3 = 3 for the spine.
    EXPECT_EQ(folded.m_DoFArray[9], 9.0f + 6.0f);
    EXPECT_EQ(folded.m_DoFArray[11], 11.0f + 8.0f);
    EXPECT_EQ(folded.m_DoFArray[0], 0.0f + 3.0f);
    EXPECT_EQ(folded.m_DoFArray[2], 2.0f + 5.0f);
    // The shoulder passes on only a share of its values: 36 + 0.15 * 34 = 41.1, and 37 + 0.28125 *
    // 35 = 46.84375.
    EXPECT_EQ(folded.m_DoFArray[36], 36.0f + 0.15f * 34.0f);
    EXPECT_EQ(folded.m_DoFArray[37], 37.0f + 0.28125f * 35.0f);
    // The sources are zeroed once folded, so the same movement is not counted twice if the pose is
    // folded again.
    for (uint32_t i : {3u, 4u, 5u, 6u, 7u, 8u, 34u, 35u})
        EXPECT_EQ(folded.m_DoFArray[i], 0.0f) << i;
    EXPECT_EQ(folded.m_DoFArray[43], 43.0f);

    // The reset clears the root, the goal transforms and the muscle values but keeps the goal
    // weights and the look-at position, which still hold the source's 0.5 and 9.
    ResetHumanPose(folded);
    EXPECT_EQ(folded.m_RootX.t.x, 0.0f);
    EXPECT_EQ(folded.m_GoalArray[2].m_X.t.x, 0.0f);
    EXPECT_EQ(folded.m_DoFArray[36], 0.0f);
    EXPECT_EQ(folded.m_RightHandPose.m_DoFArray[19], 0.0f);
    EXPECT_EQ(folded.m_GoalArray[2].m_WeightT, 0.5f);
    EXPECT_EQ(folded.m_LookAtPosition.x, 9.0f);
}

TEST(MotionOutputs, ResetToIdentitiesWithoutGravity)
{
    MotionOutput motion;
    for (xform* x : {&motion.m_DX, &motion.m_MotionX, &motion.m_MotionStartX, &motion.m_MotionStopX, &motion.m_PrevRootX,
                     &motion.m_PrevLeftFootX, &motion.m_PrevRightFootX, &motion.m_TargetX})
        *x = At(1, 2, 3, 4.0f);
    // The weight and the transforms are moved off their reset values first, so the checks cannot
    // pass on what the constructor left.
    motion.m_GravityWeight = 0.5f;
    ResetMotionOutput(motion);
    for (const xform* x : {&motion.m_DX, &motion.m_MotionStopX, &motion.m_PrevRightFootX, &motion.m_TargetX})
        ExpectNear(*x, xform(), 0.0f);
    EXPECT_EQ(motion.m_GravityWeight, 0.0f);
}

// The expected values fit value + (target - value) * |deltaTime| / (dampTime + |deltaTime|): a
// damp time of 0.5 and a step of 1 from 0 towards -3 give -3 * 1 / 1.5 = -2.
TEST(DampedFloats, StepAFrameShareTowardsTheTarget)
{
    // The edge cases are a damp time of zero or below, which jumps to the target, a negative step,
    // which counts by its size, and a step of 0, which leaves the value alone.
    const struct
    {
        float dampTime, value, target, deltaTime, expected;
    } cases[] = {
        {1.0f, 0.0f, 10.0f, 1.0f, 5.0f},  {0.0f, 3.0f, 10.0f, 0.5f, 10.0f}, {-1.0f, 3.0f, 10.0f, 0.5f, 10.0f},
        {1.0f, 0.0f, 10.0f, -1.0f, 5.0f}, {2.0f, 4.0f, 10.0f, 0.0f, 4.0f},  {0.5f, 0.0f, -3.0f, 1.0f, -2.0f},
    };
    for (const auto& c : cases)
    {
        DampedFloat damped{c.dampTime, c.value};
        DampFloat(damped, c.target, c.deltaTime);
        EXPECT_FLOAT_EQ(damped.m_Value, c.expected) << c.dampTime << " " << c.deltaTime;
    }
}

TEST(PinNames, IDsAreTheNamesCrc32)
{
    const PinName* table = GetPinNameTable();
    // Both calls must return the same address, so a caller can hold on to the table.
    EXPECT_EQ(table, GetPinNameTable());
    for (uint32_t i = 0; i < kPinNameCount; ++i)
        EXPECT_EQ(table[i].m_ID, kReferencePinIDs[i]) << table[i].m_Name;
    EXPECT_STREQ(table[kGravityWeightPin].m_Name, "GravityWeight");
    EXPECT_EQ(PinNameID(43), kReferencePinIDs[43]);
    EXPECT_EQ(PinNameID(0), NameID("T"));
    // An index outside the table gives 0 instead of a read past its end; the largest unsigned
    // value below is what -1 turns into.
    EXPECT_EQ(PinNameID(103), 0u);
    EXPECT_EQ(PinNameID(0xFFFFFFFFu), 0u);
}
