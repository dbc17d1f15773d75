// The human IK on the synthetic humanoid: the top joint's share of a partial
// solve, twist moved between limb bones, goal rotations, the look-at cone and
// the whole pass with position and rotation goals.
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Animation/Kinemo/HumanRig.h"
#include "Runtime/Animation/Kinemo/MuscleSpace.h"
#include "tests/Runtime/Animation/Avatar/AvatarTestSupport.h"

namespace
{
using namespace kinemo;

// Radians times this give degrees, and degrees divided by it give radians.
const float kDegrees = 57.2957795f;

void ExpectNear3(const float4& a, const float4& b, float tolerance, const char* what)
{
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// A quaternion and its negative are the same rotation, so the sign of the dot product is dropped.
// The dot is the cosine of half the angle between the two, so a tolerance of 1e-5 lets through
// about 0.0089 radians, or half a degree.
void ExpectSameRotation(const float4& a, const float4& b, float tolerance, const char* what)
{
    EXPECT_NEAR(std::fabs(Dot(QuatNormalize(a), QuatNormalize(b))), 1.0f, tolerance) << what;
}

float AngleBetween(const float4& u, const float4& v)
{
    // Rounding can push the dot of two unit vectors just past 1, where acos gives NaN; the clamp
    // prevents that.
    return std::acos(std::clamp(Dot(Normalize3(u), Normalize3(v)), -1.0f, 1.0f)) * kDegrees;
}

// The axis may have any length but zero, since it is normalised here; the angle is in radians and
// halved for the quaternion.
float4 AxisAngle(const float4& axis, float angle)
{
    const float4 n = Normalize3(axis);
    const float s = std::sin(0.5f * angle);
    return float4{n.x * s, n.y * s, n.z * s, std::cos(0.5f * angle)};
}

// A posed copy of a human's reference pose with its global transforms.
struct Posed
{
    // Declared first because members are initialised in declaration order, and the three poses
    // below are taken from it.
    memory::ChainedAllocator allocator{4096};
    const Human& human;
    SkeletonPose* local;
    SkeletonPose* global;
    SkeletonPose* scratch;
    explicit Posed(const Human& h)
        : human(h)
        , local(CreateSkeletonPose(*h.m_Skeleton, allocator))
        , global(CreateSkeletonPose(*h.m_Skeleton, allocator))
        , scratch(CreateSkeletonPose(*h.m_Skeleton, allocator))
    {
        // The reference pose is copied so that a solve can change it in place without touching the
        // human's own. The global pose is derived from it at once; scratch is left as it is, being
        // only working space for the calls under test.
        CopySkeletonPose(*h.m_SkeletonPose, *local);
        Refresh();
    }
    // Needed after a call that changes only the local pose, or the globals read afterwards are
    // stale. It also proves a result through the local pose when the call wrote both.
    void Refresh() { SkeletonPoseLocalToGlobal(*human.m_Skeleton, *local, *global); }
    // A bone the human lacks has a negative index, which the casts below would turn into a huge
    // one, so ask only for bones the synthetic humanoid has.
    int32_t Node(uint32_t bone) const { return human.m_HumanBoneIndex[bone]; }
    xform& Global(uint32_t bone) { return global->m_X[uint32_t(Node(bone))]; }
    xform& Local(uint32_t bone) { return local->m_X[uint32_t(Node(bone))]; }
};

class HumanIKTest : public AvatarTest
{
protected:
    const Human& Humanoid() { return *BuildHumanoidAvatar(MakeHumanoid()).GetAvatarConstant()->m_Human; }
};

TEST_F(HumanIKTest, HalfWeightTurnsTheTopJointFifteenSixteenthsOfTheWay)
{
    const Human& human = Humanoid();
    Posed posed(human);
    const Skeleton& skeleton = *human.m_Skeleton;
    const float4 goal{-0.1f, 0.3f, 0.35f, 0.0f};
    // The solve overwrites both poses, so the starting rotations are copied out first.
    const float4 topLocal0 = posed.Local(kLeftUpperLeg).q;
    const float4 topGlobal0 = posed.Global(kLeftUpperLeg).q;
    const float4 parentGlobal = posed.Global(kHips).q;
    SolveLimb(skeleton, posed.Node(kLeftUpperLeg), posed.Node(kLeftLowerLeg), posed.Node(kLeftFoot), goal, 0.5f, *posed.local,
              *posed.global);
    // The end before the top turned, from the turn the top made.
    const float4 T = posed.Global(kLeftUpperLeg).t;
    // The turn the top joint made, in global space. Its inverse takes the solved foot back to
    // where it was with the knee already bent but the top not yet turned; the top's own position
    // does not move.
    const float4 change = QuatMul(posed.Global(kLeftUpperLeg).q, QuatConj(topGlobal0));
    const float4 before = QuatRotate(QuatConj(change), posed.Global(kLeftFoot).t - T);
    const float4 u = before, v = goal - T;
    const float4 c = Cross3(u, v);
    // The shortest arc from u to v without trigonometry: the cross product and the dot plus both
    // lengths are proportional to the sine and cosine of half the angle. It would fail only for
    // opposite vectors.
    const float4 arc = QuatNormalize(float4{c.x, c.y, c.z, Dot(u, v) + Length3(u) * Length3(v)});
    // The fully aimed rotation is global; the inverse of the hips' rotation brings it into the
    // upper leg's local space.
    const float4 fullLocal = QuatNormalize(QuatMul(QuatConj(parentGlobal), QuatMul(arc, topGlobal0)));
    const float t = 1.0f - 0.5f * 0.5f * 0.5f * 0.5f;
    // The blend is linear, so the target takes the sign nearer to the start; otherwise it would go
    // the long way round.
    const float4 sign = Dot(topLocal0, fullLocal) < 0.0f ? fullLocal * -1.0f : fullLocal;
    const float4 expected = QuatNormalize(topLocal0 + (sign - topLocal0) * t);
    ExpectSameRotation(posed.Local(kLeftUpperLeg).q, expected, 1e-5f, "93.75 % of the aim");
    // Zero tolerance holds because 0.0625 and 0.9375 are exact in binary.
    EXPECT_NEAR(t, 0.9375f, 0.0f);
}

TEST_F(HumanIKTest, TwistMovesToTheChildWhoseRotationStays)
{
    const Human& human = Humanoid();
    for (float factor : {0.0f, 0.5f, 1.0f})
    {
        Posed posed(human);
        const Skeleton& skeleton = *human.m_Skeleton;
        // x is the twist about the bone and the quantity shared out; z swings the forearm, so that
        // the direction checks have something to lose.
        MusclesToNodeRotation(skeleton, *posed.local, float4{0.6f, 0.0f, 0.4f, 0.0f}, posed.Node(kLeftLowerArm));
        MusclesToNodeRotation(skeleton, *posed.local, float4{0.0f, 0.3f, -0.2f, 0.0f}, posed.Node(kLeftHand));
        posed.Refresh();
        const float4 handBefore = posed.Global(kLeftHand).q;
        // Turning about the bone's own x axis leaves that axis where it is, so this direction
        // shows swing and ignores twist.
        const float4 directionBefore = QuatRotate(
            BoneAxisRotation(skeleton, posed.Node(kLeftLowerArm), posed.Global(kLeftLowerArm).q), float4{1.0f, 0.0f, 0.0f, 0.0f});
        DistributeTwist(human, *posed.local, *posed.scratch, kLeftLowerArm, kLeftHand, factor);
        // The call is given no global pose, so the globals must be rebuilt before they are
        // compared.
        posed.Refresh();
        ExpectSameRotation(posed.Global(kLeftHand).q, handBefore, 1e-5f, "hand kept");
        const float4 direction = QuatRotate(BoneAxisRotation(skeleton, posed.Node(kLeftLowerArm), posed.Global(kLeftLowerArm).q),
                                            float4{1.0f, 0.0f, 0.0f, 0.0f});
        ExpectNear3(direction, directionBefore, 1e-5f, "forearm direction kept");
        const float4 after = NodeRotationToMuscles(skeleton, *posed.local, posed.Node(kLeftLowerArm));
        // The factor is the share the forearm keeps: 0.6 becomes 0, 0.3 or 0.6. The hand takes up
        // the rest, which is why its global rotation stays put.
        EXPECT_NEAR(after.x, 0.6f * factor, 2e-3f) << factor;
    }
}

TEST_F(HumanIKTest, GoalRotationSetsTheEndAndKeepsTheMidDirection)
{
    const Human& human = Humanoid();
    Posed posed(human);
    const Skeleton& skeleton = *human.m_Skeleton;
    const float4 midDirection = QuatRotate(BoneAxisRotation(skeleton, posed.Node(kRightLowerArm), posed.Global(kRightLowerArm).q),
                                           float4{1.0f, 0.0f, 0.0f, 0.0f});
    // The extra turn of 1.1 radians, about 63 degrees, is multiplied on the left, so it is about a
    // global axis.
    const float4 rotation = QuatNormalize(QuatMul(AxisAngle(float4{1.0f, 0.2f, 0.0f, 0.0f}, 1.1f), posed.Global(kRightHand).q));
    // Goal 3 is the right hand; goals run left foot, right foot, left hand, right hand.
    SetGoalRotation(human, rotation, 3, *posed.local, *posed.global, *posed.scratch);
    posed.Refresh();
    ExpectSameRotation(posed.Global(kRightHand).q, rotation, 1e-5f, "hand rotation");
    const float4 direction = QuatRotate(BoneAxisRotation(skeleton, posed.Node(kRightLowerArm), posed.Global(kRightLowerArm).q),
                                        float4{1.0f, 0.0f, 0.0f, 0.0f});
    ExpectNear3(direction, midDirection, 1e-5f, "forearm direction");
}

TEST_F(HumanIKTest, LookAtConeLimitsFarTargets)
{
    const float4 eye{0.3f, 1.6f, -0.2f, 0.0f};
    const float4 look{0.0f, 0.0f, 1.0f, 0.0f};
    const float angle = 127.883f / kDegrees;
    // A unit direction in the xz plane, 127.883 degrees from look, scaled to a distance of 2.2168.
    const float4 target = eye + float4{std::sin(angle), 0.0f, std::cos(angle), 0.0f} * 2.2168f;
    const float4 kept = ClampLookAtTarget(eye, look, target, 0.25f);
    ExpectNear3(kept, target, 1e-4f, "inside a 135 degree cone");
    // With the larger weight the same target lies outside the cone. Both its angle and its
    // distance change, from 127.883 to 69.666 degrees and from 2.2168 to 2.1586, so each is
    // checked.
    const float4 limited = ClampLookAtTarget(eye, look, target, 0.5f);
    EXPECT_NEAR(AngleBetween(limited - eye, look), 69.666f, 2e-3f);
    EXPECT_NEAR(Length3(limited - eye), 2.1586f, 1e-4f);
    ExpectNear3(ClampLookAtTarget(eye, look, eye + look * 3.0f, 0.9f), eye + look * 3.0f, 1e-5f, "straight ahead");
}

TEST_F(HumanIKTest, PassPutsHandsAndFeetOnTheirGoals)
{
    const Human& human = Humanoid();
    Posed posed(human);
    HumanPose pose;
    InitHumanPose(pose);
    const float4 positions[4] = {
        {-0.12f, 0.3f, 0.3f, 0}, {0.15f, 0.2f, -0.1f, 0}, {-0.4f, 1.2f, 0.3f, 0}, {0.35f, 1.7f, 0.2f, 0}};
    for (uint32_t g = 0; g < kHumanGoalCount; ++g)
    {
        pose.m_GoalArray[g].m_X.t = positions[g];
        pose.m_GoalArray[g].m_X.q = QuatNormalize(float4{0.1f * float(g), 0.3f, -0.2f, 0.9f});
        // The right hand's weight is above 1 on purpose: it must land on its goal like the others
        // and not overshoot by half.
        pose.m_GoalArray[g].m_WeightT = g == 3 ? 1.5f : 1.0f;
        pose.m_GoalArray[g].m_WeightR = 1.0f;
    }
    EvaluateHumanIK(human, pose, *posed.local, *posed.global, *posed.scratch);
    posed.Refresh();
    // Same order as the goal array, so one index serves both.
    const uint32_t ends[4] = {kLeftFoot, kRightFoot, kLeftHand, kRightHand};
    for (uint32_t g = 0; g < kHumanGoalCount; ++g)
    {
        ExpectNear3(posed.Global(ends[g]).t, positions[g], 1e-4f, "on the goal");
        // A goal's rotation is that of the bone's axis frame, not of the node itself, so the
        // node's rotation is converted before comparing.
        ExpectSameRotation(BoneAxisRotation(*human.m_Skeleton, posed.Node(ends[g]), posed.Global(ends[g]).q),
                           pose.m_GoalArray[g].m_X.q, 1e-5f, "goal rotation");
    }
    // No weight: nothing moves.
    Posed still(human);
    HumanPose none;
    InitHumanPose(none);
    // The comparison below is byte for byte, so even renormalising an unchanged rotation would
    // fail it.
    EvaluateHumanIK(human, none, *still.local, *still.global, *still.scratch);
    for (uint32_t i = 0; i < human.m_Skeleton->m_Count; ++i)
        EXPECT_EQ(std::memcmp(&still.local->m_X[i], &human.m_SkeletonPose->m_X[i], sizeof(xform)), 0) << i;
}
}
