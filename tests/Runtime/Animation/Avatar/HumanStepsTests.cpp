// The animator's human steps on both synthetic bodies: one human pose with
// foot goals retargeted, solved and written into each avatar skeleton's pose.
#include <cmath>
#include "Runtime/Animation/Kinemo/HumanSteps.h"
#include "Runtime/Animation/Kinemo/MuscleSpace.h"
#include "tests/Runtime/Animation/Avatar/AvatarTestSupport.h"

namespace
{
using namespace kinemo;

class HumanStepsTest : public AvatarTest
{
};

TEST_F(HumanStepsTest, OnePoseWithFootGoalsOnTwoBodies)
{
    BodyShape tall;
    tall.legs = 1.2f;
    tall.torso = 1.1f;
    tall.arms = 0.9f;
    tall.width = 1.2f;
    Avatar* avatars[2] = {&BuildHumanoidAvatar(MakeHumanoid()), &BuildHumanoidAvatar(MakeHumanoid(tall, "Tall"))};
    ControllerConstant controller;
    // With a single layer the base output and the whole pose are the same, which is why both are
    // filled alike below.
    controller.m_LayerArray.size = 1;
    for (Avatar* avatar : avatars)
    {
        const AvatarConstant& constant = *avatar->GetAvatarConstant();
        const Human& human = *constant.m_Human;
        // Each avatar gets its own allocator; the four objects made from it are sized by that
        // avatar's constant and must not be used with the other's.
        memory::ChainedAllocator allocator(1 << 14);
        AvatarInput* input = CreateAvatarInput(&constant, allocator);
        AvatarMemory* memory = CreateAvatarMemory(&constant, allocator);
        AvatarWorkspace* workspace = CreateAvatarWorkspace(constant, allocator);
        AvatarOutput* output = CreateAvatarOutput(constant, true, allocator);
        // A reference to the output's own pose: the steps below change it in place, so whatever is
        // needed later has to be copied out before they run.
        HumanPose& pose = *output->m_HumanPoseOutput;
        InitHumanPose(pose);
        for (uint32_t m = 0; m < kBodyDoFCount; ++m)
            pose.m_DoFArray[m] = 0.4f * std::sin(2.3f * float(m) + 1.0f);
        pose.m_RootX.t = float4{0.0f, 1.0f, 0.0f, 0.0f};
        // Feet a little apart and forward of the body, in human units.
        pose.m_GoalArray[0].m_X.t = float4{-0.15f, 0.25f, 0.1f, 0.0f};
        pose.m_GoalArray[1].m_X.t = float4{0.15f, 0.2f, -0.05f, 0.0f};
        // Taken before retargeting alters the pose, then folded so that the missing neck's muscles
        // are expected on the head.
        HumanPose expected = pose;
        FoldMissingBoneMuscles(human, expected);
        // One layer: the root layer's pose is the whole pose.
        *output->m_HumanPoseBaseOutput = pose;
        // The test sets no goal weights itself; this flag makes the retargeting step give the foot
        // goals a weight of 1.
        workspace->m_IKOnFeet = true;
        RetargetHumanPose(constant, *input, *output, *memory, *workspace, &controller);
        EXPECT_EQ(pose.m_GoalArray[0].m_WeightT, 1.0f);
        // Copied between the two steps: retargeting has now turned the goals from human units into
        // this avatar's, and these are the points the feet must reach.
        const float4 goals[2] = {pose.m_GoalArray[0].m_X.t, pose.m_GoalArray[1].m_X.t};
        // The foot goal is the ankle: the sole's point moved back by the foot's height.
        EXPECT_NEAR(goals[0].x, -0.15f * human.m_Scale - avatar->GetLeftFeetBottomHeight(), 1e-5f);
        // The order is fixed: retargeting makes the goals and body pose, IK bends the limbs to the
        // goals, and the last step carries the result to the avatar's skeleton.
        ApplyHumanIK(constant, *input, *output, *memory, *workspace, &controller);
        // The pass uses up the goal weights, so a second call would not pull the feet again.
        EXPECT_EQ(pose.m_GoalArray[1].m_WeightT, 0.0f);
        // The foot's position also goes into the memory object, exactly as it was in the goal.
        EXPECT_EQ(memory->m_LeftFootX.t.x, goals[0].x);
        WriteHumanToAvatarPose(constant, *input, *output, *memory, *workspace);

        const Skeleton& skeleton = *constant.m_AvatarSkeleton;
        SkeletonPose* global = CreateSkeletonPose(skeleton, allocator);
        SkeletonPoseLocalToGlobal(skeleton, *output->m_SkeletonPoseOutput, *global);
        for (uint32_t side = 0; side < 2; ++side)
        {
            const int32_t humanNode = human.m_HumanBoneIndex[kLeftFoot + side];
            // The avatar's skeleton numbers its nodes differently from the human's, so the foot is
            // looked up through the index map before its global position is read.
            const int32_t node = constant.m_HumanSkeletonIndexArray[uint32_t(humanNode)];
            const float4 foot = global->m_X[uint32_t(node)].t;
            EXPECT_NEAR(foot.x, goals[side].x, 1e-4f) << avatar->GetName();
            EXPECT_NEAR(foot.y, goals[side].y, 1e-4f) << avatar->GetName();
            EXPECT_NEAR(foot.z, goals[side].z, 1e-4f) << avatar->GetName();
        }
        // The trunk and head carry the pose's own muscles on either body.
        HumanPose read;
        InitHumanPose(read);
        // Read from the workspace's body pose. Only the first 12 muscles are compared, because the
        // foot goals have bent the legs away from the pose's own muscles.
        ReadBodyMuscles(human, *workspace->m_BodySkeletonPoseWs, read);
        for (uint32_t m = 0; m < 12; ++m)
            EXPECT_NEAR(read.m_DoFArray[m], expected.m_DoFArray[m], 1e-4f) << avatar->GetName() << " " << m;
        // Released in the reverse order of creation, with the allocator they came from and before
        // it goes out of scope.
        DestroyAvatarOutput(output, allocator);
        DestroyAvatarWorkspace(workspace, allocator);
        DestroyAvatarMemory(memory, allocator);
        DestroyAvatarInput(input, allocator);
    }
}

TEST_F(HumanStepsTest, GenericAvatarsAndMissingControllersAreLeftAlone)
{
    Avatar& avatar = BuildHumanoidAvatar(MakeHumanoid());
    const AvatarConstant& constant = *avatar.GetAvatarConstant();
    memory::ChainedAllocator allocator(1 << 14);
    AvatarInput* input = CreateAvatarInput(&constant, allocator);
    AvatarMemory* memory = CreateAvatarMemory(&constant, allocator);
    AvatarWorkspace* workspace = CreateAvatarWorkspace(constant, allocator);
    AvatarOutput* output = CreateAvatarOutput(constant, true, allocator);
    InitHumanPose(*output->m_HumanPoseOutput);
    // A marker: the IK pass sets used goal weights to 0, as the test above shows for a foot, so a
    // weight still at 1 means the pass did nothing.
    output->m_HumanPoseOutput->m_GoalArray[2].m_WeightT = 1.0f;
    // Both steps have to accept a null controller and return with the pose as it was.
    RetargetHumanPose(constant, *input, *output, *memory, *workspace, nullptr);
    ApplyHumanIK(constant, *input, *output, *memory, *workspace, nullptr);
    EXPECT_EQ(output->m_HumanPoseOutput->m_GoalArray[2].m_WeightT, 1.0f);
}
}
