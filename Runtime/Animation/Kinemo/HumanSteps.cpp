// The animator's human steps.
#include "Runtime/Animation/Kinemo/HumanSteps.h"

#include "Runtime/Animation/Kinemo/HumanRig.h"

namespace kinemo
{
// Carries a blended human pose through retargeting, IK and write-back to the avatar skeleton.
// RetargetHumanPose fills m_BodySkeletonPoseWs, ApplyHumanIK edits it in place and
// WriteHumanToAvatarPose reads it, so they have to run in that order; the A and B poses serve as
// scratch. Foot goals also travel between evaluations: the IK step stores them in memory, and the
// next retarget stabilises against them.
void RetargetHumanPose(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output, AvatarMemory& memory,
                       AvatarWorkspace& workspace, const ControllerConstant* controller)
{
    if (!avatar.IsHuman() || controller == nullptr)
        return;
    const Human& human = *avatar.m_Human;
    const xform avatarX = memory.m_AvatarX;
    HumanPose& all = *output.m_HumanPoseOutput;
    HumanPose& root = *output.m_HumanPoseBaseOutput;
    HumanPose full;
    const HumanPose* fullPose = nullptr;
    if (input.m_LayersAffectMassCenter)
        CopyHumanPose(root, all, false);
    else if (controller->m_LayerArray.size >= 2)
    {
        // A copy, because all is also the pose the call below writes, while fullPose is still
        // being read.
        full = all;
        fullPose = &full;
    }
    HumanPoseToSkeleton(human, root, fullPose, avatarX, all, *workspace.m_BodySkeletonPoseWs, *workspace.m_BodySkeletonPoseWsA);
    if (!workspace.m_IKOnFeet)
        return;
    for (const bool left : {true, false})
    {
        FootStabilization state;
        state.previousFoot = left ? memory.m_LeftFootX : memory.m_RightFootX;
        // Memory still holds the last root here and the workspace the new one; their difference is
        // the avatar's own motion.
        state.previousAvatarX = memory.m_AvatarX;
        state.avatarX = workspace.m_AvatarX;
        state.deltaTime = input.m_DeltaTime;
        state.translationSpeed = left ? workspace.m_LeftFootSpeedT : workspace.m_RightFootSpeedT;
        state.rotationSpeed = left ? workspace.m_LeftFootSpeedQ : workspace.m_RightFootSpeedQ;
        state.stabilize = input.m_StabilizeFeet;
        state.firstEvaluation = memory.m_FirstEval;
        state.scale = human.m_Scale;
        state.feetSpacing = human.m_FeetSpacing;
        StabilizeFootGoal(left, state, all.m_GoalArray[left ? 0 : 1]);
    }
}

void ApplyHumanIK(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output, AvatarMemory& memory,
                  AvatarWorkspace& workspace, const ControllerConstant* controller)
{
    (void)input;
    if (!avatar.IsHuman() || controller == nullptr)
        return;
    const Human& human = *avatar.m_Human;
    HumanPose& pose = *output.m_HumanPoseOutput;
    SkeletonPose& local = *workspace.m_BodySkeletonPoseWs;
    // Must precede the global pass below, which derives every node from node 0, and applies even
    // when no IK is requested.
    local.m_X[0] = pose.m_RootX;
    bool any = pose.m_LookAtWeight.x > 0.0f || pose.m_LookAtWeight.y > 0.0f || pose.m_LookAtWeight.z > 0.0f ||
               pose.m_LookAtWeight.w > 0.0f;
    for (uint32_t g = 0; g < kHumanGoalCount; ++g)
        any = any || pose.m_GoalArray[g].m_WeightT > 0.0f || pose.m_GoalArray[g].m_WeightR > 0.0f;
    if (any)
    {
        SkeletonPoseLocalToGlobal(*human.m_Skeleton, local, *workspace.m_BodySkeletonPoseWsA);
        EvaluateHumanIK(human, pose, local, *workspace.m_BodySkeletonPoseWsA, *workspace.m_BodySkeletonPoseWsB);
    }
    // Stored whether or not IK ran, so the next stabilisation has a current starting point.
    memory.m_LeftFootX = pose.m_GoalArray[0].m_X;
    memory.m_RightFootX = pose.m_GoalArray[1].m_X;
    // Requests hold for one evaluation.
    pose.m_LookAtWeight = float4{};
    for (uint32_t g = 0; g < kHumanGoalCount; ++g)
        pose.m_GoalArray[g].m_WeightT = pose.m_GoalArray[g].m_WeightR = 0.0f;
}

void WriteHumanToAvatarPose(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output, AvatarMemory& memory,
                            AvatarWorkspace& workspace)
{
    (void)input;
    if (!avatar.IsHuman() || avatar.m_HumanSkeletonIndexArray.size == 0)
        return;
    const Human& human = *avatar.m_Human;
    const Skeleton& humanSkeleton = *human.m_Skeleton;
    const Skeleton& avatarSkeleton = *avatar.m_AvatarSkeleton;
    SkeletonPose& work = *workspace.m_BodySkeletonPoseWsA;
    SkeletonPose& out = *output.m_SkeletonPoseOutput;
    const int32_t r = avatar.m_HumanSkeletonIndexArray[0];
    // The twists are distributed on a copy, which leaves the IK result in m_BodySkeletonPoseWs
    // unchanged.
    CopySkeletonPose(*workspace.m_BodySkeletonPoseWs, work);
    DistributeLimbTwists(human, work, *workspace.m_BodySkeletonPoseWsB);
    // Avatar nodes that no human node maps to keep this default local transform.
    CopySkeletonPose(*avatar.m_AvatarSkeletonPose, out);
    out.m_X[0] = memory.m_AvatarX;
    // The human root stands for avatar node r: its global transform is the
    // frame the body's node 1 is expressed in.
    const bool mapped = r >= 0 && humanSkeleton.m_Count > 1;
    if (mapped)
    {
        // With both globals known, node 0 is swapped for node r's global, so node 1 turns local
        // against r and keeps its place in space.
        NodeLocalToGlobal(avatarSkeleton, out, out, r, 0);
        NodeLocalToGlobal(humanSkeleton, work, work, 1, 1);
        work.m_X[0] = out.m_X[uint32_t(r)];
        NodeGlobalToLocal(avatarSkeleton, out, out, r, 0);
        NodeGlobalToLocal(humanSkeleton, work, work, 1, 1);
        // Node 0 is copied onto r below, so it must now hold r's local transform instead of the
        // global one used above.
        work.m_X[0] = out.m_X[uint32_t(r)];
    }
    CopySkeletonPoseToIndices(work, out, avatar.m_HumanSkeletonIndexArray.size, avatar.m_HumanSkeletonIndexArray.begin());
}
}
