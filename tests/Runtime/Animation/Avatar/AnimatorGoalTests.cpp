// The Animator's script goals on a human avatar: goal rotations stored without
// their orientation offsets and read back as set, the look-at weights, the body
// pose and the checked goal index.
#include <cmath>
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Kinemo/HumanTraits.h"
#include "Runtime/Scene/AddComponent.h"
#include "tests/Runtime/Animation/Avatar/AvatarTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Brings the tests to a human animator already bound to its avatar: the avatar is built from the
// body before the Animator is added, then assigned, and Rebind comes last so that it sees the
// avatar. The tests set values through the Animator and read them both through its getters and
// straight from the evaluation data, to tell the stored form from the one handed back.
class AnimatorGoalTest : public AvatarTest
{
protected:
    void SetUp() override
    {
        GameObject& body = MakeHumanoid();
        Avatar& avatar = BuildHumanoidAvatar(body);
        AddComponentsByNames(body, {"Animator"});
        animator = static_cast<Animator*>(body.QueryComponentImplementation(kClassAnimator));
        ASSERT_NE(animator, nullptr);
        animator->SetAvatar(&avatar);
        animator->Rebind();
        ASSERT_TRUE(animator->IsHuman());
    }

    Animator* animator = nullptr;
};

void ExpectSameRotation(const Quaternionf& a, const Quaternionf& b, const char* what)
{
    // A quaternion and its negation are the same rotation, hence the absolute value. Both sides
    // need unit length, as a double-length one would give 2. The tolerance lets through about 0.16
    // degrees.
    EXPECT_NEAR(std::fabs(Dot(a, b)), 1.0f, 1e-6f) << what;
}
}

TEST_F(AnimatorGoalTest, GoalsReadBackAsSetAndStoreTheirOffsetsRemoved)
{
    const Quaternionf turn = Normalize(Quaternionf(0.1f, 0.7f, -0.2f, 0.6f));
    for (int goal = 0; goal < 4; ++goal)
    {
        animator->SetIKPosition(goal, Vector3f(float(goal), 1, 2));
        animator->SetIKRotation(goal, turn);
        animator->SetIKPositionWeight(goal, 0.25f * float(goal));
        animator->SetIKRotationWeight(goal, 0.5f);
        EXPECT_EQ(animator->GetIKPosition(goal), Vector3f(float(goal), 1, 2));
        ExpectSameRotation(animator->GetIKRotation(goal), turn, "read back");
        EXPECT_EQ(animator->GetIKPositionWeight(goal), 0.25f * float(goal));
        EXPECT_EQ(animator->GetIKRotationWeight(goal), 0.5f);

        // The pose holds the rotation times the conjugate offset.
        kinemo::float4 offset;
        kinemo::human::GetGoalOrientationOffset(uint32_t(goal), offset);
        // Stored times offset gives turn back, as the conjugate of a unit quaternion is its
        // inverse. Looking into the pose catches a setter and getter that merely cancel each
        // other's mistake.
        const Quaternionf stored = turn * Conjugate(Quaternionf(offset.x, offset.y, offset.z, offset.w));
        const kinemo::float4& q = animator->GetEvaluationData().output->m_HumanPoseOutput->m_GoalArray[uint32_t(goal)].m_X.q;
        ExpectSameRotation(Quaternionf(q.x, q.y, q.z, q.w), Normalize(stored), "stored");
    }
    // Goals run from 0 to 3, so 4 is the first bad index: the getter logs and answers 0, not goal
    // 3's weight of 0.75.
    LogCapture capture;
    EXPECT_EQ(animator->GetIKPositionWeight(4), 0.0f);
    EXPECT_TRUE(capture.Contains("Invalid Goal Index"));
}

TEST_F(AnimatorGoalTest, LookAtWeightsAndBodyPose)
{
    // The first weight scales the next three: 0.5 stays, then 0.5 x 1 = 0.5, 0.5 x 0.5 = 0.25 and
    // 0.5 x 0 = 0. The fifth argument does not show in this vector.
    animator->SetLookAtWeight(0.5f, 1.0f, 0.5f, 0.0f, 0.5f);
    animator->SetLookAtPosition(Vector3f(1, 2, 3));
    const kinemo::HumanPose& pose = *animator->GetEvaluationData().output->m_HumanPoseOutput;
    EXPECT_EQ(pose.m_LookAtWeight, (kinemo::float4{0.5f, 0.5f, 0.25f, 0.0f}));
    EXPECT_EQ(pose.m_LookAtPosition, (kinemo::float4{1, 2, 3, 0}));

    animator->SetBodyPosition(Vector3f(0, 1.5f, 0));
    animator->SetBodyRotation(Quaternionf(0, 2, 0, 0)); // kept as given, normalised on read
    EXPECT_EQ(animator->GetBodyPosition(), Vector3f(0, 1.5f, 0));
    EXPECT_EQ(pose.m_RootX.q, (kinemo::float4{0, 2, 0, 0}));
    ExpectSameRotation(animator->GetBodyRotation(), Quaternionf(0, 1, 0, 0), "body");

    animator->SetFeetPivotActive(0.25f);
    animator->SetStabilizeFeet(true);
    EXPECT_EQ(animator->GetFeetPivotActive(), 0.25f);
    EXPECT_TRUE(animator->GetStabilizeFeet());
    EXPECT_EQ(animator->GetPivotWeight(), animator->GetEvaluationData().memory->m_PivotWeight);
}
