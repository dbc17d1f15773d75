// The human rig on synthetic humanoids: axes and collision volumes from the
// T-pose, muscle space both ways, the placed centre of mass, foot-goal
// stabilisation, limb IK, and one human pose retargeted onto two bodies.
#include <cmath>
#include <random>
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/Animation/Kinemo/HumanRig.h"
#include "Runtime/Animation/Kinemo/MuscleSpace.h"
#include "tests/Runtime/Animation/Avatar/AvatarTestSupport.h"

namespace
{
using namespace kinemo;

// Taking the absolute value of w picks the shorter of the two equal quaternions, so the result
// lies between 0 and pi; the minimum keeps acos off values just above 1.
float RotationAngle(const float4& q) { return 2.0f * std::acos(std::min(1.0f, std::fabs(QuatNormalize(q).w))); }

void ExpectNear3(const float4& a, const float4& b, float tolerance, const char* what)
{
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// Goes from bone to skeleton node to that node's axes. Neither index is checked, so the bone must
// exist and its node must have axes.
const Axes& BoneAxes(const Human& human, uint32_t bone)
{
    const Skeleton& skeleton = *human.m_Skeleton;
    return skeleton.m_AxesArray[uint32_t(skeleton.m_Node[uint32_t(human.m_HumanBoneIndex[bone])].m_AxesId)];
}

// Scratch poses of a human skeleton, in their own allocator.
struct HumanPoses
{
    // Comes before the poses because their initialisers allocate from it. The poses are not filled
    // here; each test copies or computes a local pose before it reads the global one.
    memory::ChainedAllocator allocator{4096};
    SkeletonPose* local;
    SkeletonPose* global;
    explicit HumanPoses(const Human& human)
        : local(CreateSkeletonPose(*human.m_Skeleton, allocator))
        , global(CreateSkeletonPose(*human.m_Skeleton, allocator))
    {
    }
};

class HumanRigTest : public AvatarTest
{
protected:
    // The reference points into the avatar's constant, so it is good only while the avatar lives.
    const Human& HumanOf(Avatar& avatar) { return *avatar.GetAvatarConstant()->m_Human; }
};

TEST_F(HumanRigTest, HipsAxesFollowTheSpine)
{
    Avatar& avatar = BuildHumanoidAvatar(MakeHumanoid());
    const Axes& hips = BoneAxes(HumanOf(avatar), kHips);
    // This quaternion turns x onto +y, y onto -z and z onto -x, so the bone's x axis points up
    // along the spine.
    const float4 expected{-0.5f, -0.5f, 0.5f, 0.5f};
    for (const float4* q : {&hips.m_PreQ, &hips.m_PostQ})
    {
        ExpectNear3(*q, expected, 1e-6f, "hips frame");
        // ExpectNear3 leaves out w, which a quaternion needs as well.
        EXPECT_NEAR(q->w, 0.5f, 1e-6f);
    }
    EXPECT_NEAR(hips.m_Length, 0.1f, 1e-6f);
    const Axes& leftLeg = BoneAxes(HumanOf(avatar), kLeftUpperLeg);
    // Axes keep their limits in radians: these are -60 and -90 degrees.
    EXPECT_NEAR(leftLeg.m_Limit.m_Min.x, -1.0472f, 1e-4f);
    EXPECT_NEAR(leftLeg.m_Limit.m_Min.z, -1.5708f, 1e-4f);
    // Body bones take their definitions' signs as they are: the right leg's are mirrored there.
    const Axes& rightLeg = BoneAxes(HumanOf(avatar), kRightUpperLeg);
    EXPECT_EQ(leftLeg.m_Sgn.x, 1.0f);
    EXPECT_EQ(rightLeg.m_Sgn.x, -1.0f);
    EXPECT_EQ(rightLeg.m_Sgn.y, -1.0f);
    const Axes& foot = BoneAxes(HumanOf(avatar), kLeftFoot);
    EXPECT_NEAR(foot.m_Length, 0.08f, 1e-6f);
}

TEST_F(HumanRigTest, CollisionVolumesFromBoneLengthsAndWidths)
{
    Avatar& avatar = BuildHumanoidAvatar(MakeHumanoid());
    const Human& human = HumanOf(avatar);
    // A bone without a volume has index -1, which the cast would send out of range, so the neck is
    // checked through the index array instead.
    auto volume = [&](uint32_t bone) -> const Collider& { return human.m_ColliderArray[uint32_t(human.m_ColliderIndex[bone])]; };
    // The chest's and foot's volumes start at the joint and run along x, so their centres lie at
    // half the length: 0.25 / 2 = 0.125 and 0.08 / 2 = 0.04. The foot is also shifted down y by a
    // quarter of its size there, 0.306 / 4 = 0.0765. The hips' volume is centred on the joint.
    const struct
    {
        uint32_t bone;
        float4 size, centre;
    } cases[] = {
        {kChest, {0.25f, 0.216f, 0.36f, 0}, {0.125f, 0, 0, 0}},
        {kLeftFoot, {0.08f, 0.306f, 0.144f, 0}, {0.04f, -0.0765f, 0, 0}},
        {kHips, {0.1f, 0.2f, 0.3f, 0}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        ExpectNear3(volume(c.bone).m_X.s, c.size, 1e-5f, HumanTrait::GetBodyBoneName(int(c.bone)).c_str());
        ExpectNear3(volume(c.bone).m_X.t, c.centre, 1e-5f, HumanTrait::GetBodyBoneName(int(c.bone)).c_str());
    }
    // Volumes in bone order; the missing neck has none.
    EXPECT_EQ(human.m_ColliderIndex[kHips], 0);
    EXPECT_EQ(human.m_ColliderIndex[kNeck], -1);
    // The neck takes no slot, so numbering carries on without a gap and the head gets the next
    // index.
    EXPECT_EQ(human.m_ColliderIndex[kHead], 9);
    // Collider limits are in degrees, unlike those of the axes, and the bend sits on the minimum
    // for the left arm and on the maximum for the right.
    EXPECT_EQ(volume(kLeftLowerArm).m_MinLimitX, -130.0f);
    EXPECT_EQ(volume(kRightLowerArm).m_MaxLimitX, 130.0f);
}

TEST_F(HumanRigTest, MuscleOfOneTurnsTheLimitAngle)
{
    Axes axes;
    axes.m_Type = 1;
    axes.m_Limit.m_Min = float4{-0.5f, -0.5f, -0.5f, 0.0f};
    axes.m_Limit.m_Max = float4{0.5f, 0.5f, 0.5f, 0.0f};
    for (float sign : {1.0f, -1.0f})
    {
        axes.m_Sgn = float4{1.0f, 1.0f, sign, 1.0f};
        // A muscle of 1 on z scales to the maximum, 0.5 radians. The sign changes the direction of
        // the turn and not its size, hence the sign times z below.
        const float4 q = MusclesToRotation(axes, float4{0.0f, 0.0f, 1.0f, 0.0f});
        EXPECT_NEAR(RotationAngle(q), 0.5f, 1e-4f);
        EXPECT_NEAR(q.x, 0.0f, 1e-7f);
        EXPECT_GT(q.z * sign, 0.0f);
    }
    // A limit of the wrong sign passes the value through; a zero limit gives 0.
    axes.m_Limit.m_Max.z = -0.5f;
    axes.m_Limit.m_Max.y = 0.0f;
    // Here y gives 0.7 * 0 = 0, while z comes back as the 0.3 that went in because its maximum is
    // negative.
    const float4 angles = LimitUnproject(axes.m_Limit, float4{0.0f, 0.7f, 0.3f, 0.0f});
    EXPECT_EQ(angles.y, 0.0f);
    EXPECT_EQ(angles.z, 0.3f);
}

TEST_F(HumanRigTest, MusclesToRotationAndBack)
{
    // A fixed seed gives the same muscles on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (uint32_t type : {0u, 1u, 2u, 3u})
    {
        Axes axes;
        axes.m_Type = type;
        axes.m_PreQ = QuatNormalize(float4{0.2f, -0.1f, 0.4f, 0.9f});
        axes.m_PostQ = QuatNormalize(float4{-0.3f, 0.2f, 0.1f, 0.8f});
        axes.m_Sgn = float4{-1.0f, 1.0f, -1.0f, 1.0f};
        // The two sides differ on each axis so that scaling by the wrong one shows: on x, a muscle
        // of 0.5 means 0.45 but -0.5 means -0.4.
        axes.m_Limit.m_Min = float4{-0.8f, -1.2f, -0.6f, 0.0f};
        axes.m_Limit.m_Max = float4{0.9f, 0.7f, 1.4f, 0.0f};
        for (int i = 0; i < 50; ++i)
        {
            const float4 muscles{unit(random), unit(random), unit(random), 0.0f};
            const float4 back = RotationToMuscles(axes, MusclesToRotation(axes, muscles));
            // Euler axes take angles unscaled, and scale once on the way back.
            const float4 expected = type == 3 ? LimitProject(axes.m_Limit, muscles) : muscles;
            ExpectNear3(back, expected, 1e-4f, "round trip");
        }
    }
}

TEST_F(HumanRigTest, PlacedCentreOfMassIsTheBodyPosition)
{
    Avatar& avatar = BuildHumanoidAvatar(MakeHumanoid());
    const Human& human = HumanOf(avatar);
    HumanPose pose, out;
    InitHumanPose(pose);
    // Varied muscles take the body out of its reference pose, so its centre of mass has to be
    // worked out for this very pose.
    for (uint32_t m = 0; m < kBodyDoFCount; ++m)
        pose.m_DoFArray[m] = 0.3f * std::sin(float(m));
    pose.m_RootX.t = float4{0.2f, 1.1f, -0.4f, 0.0f};
    pose.m_RootX.q = QuatNormalize(float4{0.0f, 0.3f, 0.0f, 1.0f});
    xform avatarX;
    avatarX.t = float4{1.0f, 0.0f, 2.0f, 0.0f};
    HumanPoses poses(human);
    HumanPoseToSkeleton(human, pose, nullptr, avatarX, out, *poses.local, *poses.global);
    // Rebuilt from the local pose, so the check covers what was written there and not just the
    // globals the call left.
    SkeletonPoseLocalToGlobal(*human.m_Skeleton, *poses.local, *poses.global);
    ExpectNear3(BodyCenterOfMass(human, *poses.global), out.m_RootX.t, 1e-4f, "centre of mass");
    // The avatar stands at height 0, so the body height is the pose's 1.1 times the human's scale
    // alone.
    EXPECT_NEAR(out.m_RootX.t.y, 1.1f * human.m_Scale, 1e-5f);
}

TEST_F(HumanRigTest, FootGoalsMoveAsFastAsTheFootMoves)
{
    const float dt = 0.033f;
    // The length of this vector is the distance below, 0.10198.
    const float4 direction = Normalize3(float4{0.06f, 0.0f, 0.08246f, 0.0f});
    const float distance = 0.10198f;
    // Fractions of the way to the goal after one step. At 0.2 the step is 0.2 * 0.033 = 0.0066,
    // and 0.0066 / 0.10198 = 0.0647. At 1.01 the expected step is twice speed times time, 0.0667,
    // or 0.6537 of the way. At 3 the goal is reached and not passed, and at 0.05 the foot stays.
    const struct
    {
        float speed, fraction;
    } cases[] = {{0.2f, 0.0647f}, {1.01f, 0.6537f}, {3.0f, 1.0f}, {0.05f, 0.0f}};
    for (const auto& c : cases)
    {
        FootStabilization state;
        state.stabilize = true;
        // A first evaluation has no earlier foot to hold on to; with this off, the foot moves from
        // the state's default at the origin, so the goal's length is the distance covered.
        state.firstEvaluation = false;
        state.deltaTime = dt;
        state.translationSpeed = c.speed;
        HumanGoal goal;
        goal.m_X.t = direction * distance;
        StabilizeFootGoal(true, state, goal);
        EXPECT_NEAR(Length3(goal.m_X.t) / distance, c.fraction, 1e-4f) << c.speed;
        EXPECT_EQ(goal.m_WeightT, 1.0f);
    }
    // Radians turned in one step towards a goal 1 radian away: 1.5 * 0.033 = 0.0495, while 1.75
    // gives twice its product, 0.1155, and 0.1 gives no turn.
    const struct
    {
        float speed, turned;
    } turns[] = {{1.5f, 0.0495f}, {1.75f, 0.1155f}, {0.1f, 0.0f}};
    for (const auto& c : turns)
    {
        FootStabilization state;
        state.stabilize = true;
        state.firstEvaluation = false;
        state.deltaTime = dt;
        state.rotationSpeed = c.speed;
        HumanGoal goal;
        goal.m_X.q = float4{0.0f, std::sin(0.5f), 0.0f, std::cos(0.5f)};
        StabilizeFootGoal(false, state, goal);
        EXPECT_NEAR(RotationAngle(goal.m_X.q), c.turned, 1e-4f) << c.speed;
    }
    // Off: the animation's goal, with only the feet spacing added.
    FootStabilization off;
    off.scale = 2.0f;
    off.feetSpacing = 0.1f;
    HumanGoal goal;
    // A quarter turn about y. The spacing still comes out along x, as 0.1 * 2 = 0.2, so the goal's
    // rotation does not turn it.
    goal.m_X.q = float4{0.0f, std::sin(0.25f * 3.14159265f), 0.0f, std::cos(0.25f * 3.14159265f)};
    StabilizeFootGoal(true, off, goal);
    ExpectNear3(goal.m_X.t, float4{-0.2f, 0.0f, 0.0f, 0.0f}, 1e-6f, "feet spacing");
}

TEST_F(HumanRigTest, LimbReachesAReachableGoal)
{
    Avatar& avatar = BuildHumanoidAvatar(MakeHumanoid());
    const Human& human = HumanOf(avatar);
    const Skeleton& skeleton = *human.m_Skeleton;
    const int32_t top = human.m_HumanBoneIndex[kLeftUpperLeg], mid = human.m_HumanBoneIndex[kLeftLowerLeg],
                  end = human.m_HumanBoneIndex[kLeftFoot];
    for (const float4 goal : {float4{-0.1f, 0.25f, 0.3f, 0.0f}, float4{0.05f, 0.4f, -0.2f, 0.0f}})
    {
        // New poses for each goal, so the second solve starts from the reference pose and not from
        // the first result.
        HumanPoses poses(human);
        CopySkeletonPose(*human.m_SkeletonPose, *poses.local);
        SkeletonPoseLocalToGlobal(skeleton, *poses.local, *poses.global);
        SolveLimb(skeleton, top, mid, end, goal, 1.0f, *poses.local, *poses.global);
        ExpectNear3(poses.global->m_X[uint32_t(end)].t, goal, 1e-4f, "foot on goal");
        // The global pose the solve left agrees with its local pose.
        SkeletonPose& check = *CreateSkeletonPose(skeleton, poses.allocator);
        SkeletonPoseLocalToGlobal(skeleton, *poses.local, check);
        ExpectNear3(check.m_X[uint32_t(end)].t, goal, 1e-4f, "recomposed");
    }
    // Out of reach: stretching lengthens the chain by at most 1 + s.
    HumanPoses poses(human);
    CopySkeletonPose(*human.m_SkeletonPose, *poses.local);
    SkeletonPoseLocalToGlobal(skeleton, *poses.local, *poses.global);
    // Copied because stretching changes the local translation in place.
    const float4 before = poses.local->m_X[uint32_t(mid)].t;
    // The goal is far below the leg's reach, so the full 5 percent is used and the lower leg's
    // offset becomes 1.05 times as long.
    StretchLimb(skeleton, top, mid, end, float4{-0.1f, -5.0f, 0.0f, 0.0f}, Splat4(0.05f), *poses.local, *poses.global);
    EXPECT_NEAR(poses.local->m_X[uint32_t(mid)].t.y, before.y * 1.05f, 1e-6f);
}

TEST_F(HumanRigTest, OnePoseDrivesTwoBodiesAlike)
{
    Avatar& reference = BuildHumanoidAvatar(MakeHumanoid());
    BodyShape tall;
    tall.legs = 1.25f;
    tall.torso = 0.9f;
    tall.arms = 1.15f;
    tall.width = 1.3f;
    Avatar& other = BuildHumanoidAvatar(MakeHumanoid(tall, "Tall"));
    HumanPose pose;
    InitHumanPose(pose);
    for (uint32_t m = 0; m < kBodyDoFCount; ++m)
        pose.m_DoFArray[m] = 0.6f * std::sin(1.7f * float(m) + 0.3f);
    pose.m_RootX.t = float4{0.0f, 1.0f, 0.0f, 0.0f};
    for (Avatar* avatar : {&reference, &other})
    {
        const Human& human = HumanOf(*avatar);
        // The pose itself stays unfolded, since it is what the rig is given; only the copy to
        // compare with has the neck's muscles moved.
        HumanPose out, read, expected = pose;
        InitHumanPose(read);
        // Neither body has a neck: its muscles play on the head.
        FoldMissingBoneMuscles(human, expected);
        HumanPoses poses(human);
        HumanPoseToSkeleton(human, pose, nullptr, xform(), out, *poses.local, *poses.global);
        ReadBodyMuscles(human, *poses.local, read);
        // Starts after the hips, which have no muscles. Missing bones are skipped, and so are the
        // degrees of freedom for which the map returns a negative muscle.
        for (uint32_t bone = 1; bone < kHumanBoneCount; ++bone)
        {
            if (human.m_HumanBoneIndex[bone] < 0)
                continue;
            for (uint32_t dof = 0; dof < 3; ++dof)
            {
                const int32_t m = human::MuscleFromBone(bone, dof);
                if (m >= 0)
                {
                    EXPECT_NEAR(read.m_DoFArray[uint32_t(m)], expected.m_DoFArray[uint32_t(m)], 1e-4f)
                        << avatar->GetName() << " " << m;
                }
            }
        }
        // Feet on goals placed below the hips, in each body's own units.
        SkeletonPoseLocalToGlobal(*human.m_Skeleton, *poses.local, *poses.global);
        const float4 hips = poses.global->m_X[uint32_t(human.m_HumanBoneIndex[kHips])].t;
        for (uint32_t side = 0; side < 2; ++side)
        {
            // Scaling the offset asks the same of each body in proportion to its size; the left
            // foot is on the negative x side.
            const float4 goal = hips + float4{side == 0 ? -0.12f : 0.12f, -0.7f, 0.15f, 0.0f} * human.m_Scale;
            // Adding the side relies on each right leg bone following its left one in the
            // enumeration.
            const int32_t top = human.m_HumanBoneIndex[kLeftUpperLeg + side], mid = human.m_HumanBoneIndex[kLeftLowerLeg + side],
                          end = human.m_HumanBoneIndex[kLeftFoot + side];
            SolveLimb(*human.m_Skeleton, top, mid, end, goal, 1.0f, *poses.local, *poses.global);
            ExpectNear3(poses.global->m_X[uint32_t(end)].t, goal, 1e-4f, avatar->GetName());
        }
    }
}
}
