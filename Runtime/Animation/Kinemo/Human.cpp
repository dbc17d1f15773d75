// Hands, the full body mask, and the human pose copies, folds and reset.
#include "Runtime/Animation/Kinemo/Human.h"

namespace kinemo
{
namespace
{
// Parts of a missing shoulder's muscles that its upper arm takes over.
const float kShoulderDownUpToArm = 0.15f;
const float kShoulderFrontBackToArm = 0.28125f;

void FoldOnto(HumanPose& pose, int from, int onto, int count)
{
    for (int k = 0; k < count; ++k)
    {
        pose.m_DoFArray[uint32_t(onto + k)] += pose.m_DoFArray[uint32_t(from + k)];
        pose.m_DoFArray[uint32_t(from + k)] = 0.0f;
    }
}

void FoldShoulder(HumanPose& pose, int arm)
{
    pose.m_DoFArray[uint32_t(arm + 2)] += kShoulderDownUpToArm * pose.m_DoFArray[uint32_t(arm)];
    pose.m_DoFArray[uint32_t(arm + 3)] += kShoulderFrontBackToArm * pose.m_DoFArray[uint32_t(arm + 1)];
    pose.m_DoFArray[uint32_t(arm)] = 0.0f;
    pose.m_DoFArray[uint32_t(arm + 1)] = 0.0f;
}
}

void SetFullBodyMask(HumanPoseMask& mask)
{
    mask.word0 = 0xFFFFFFFFu;
    mask.word1 = 0x07FFFFFFu;
}

Hand* CreateHand(memory::Allocator& allocator)
{
    Hand* hand = NewInAllocator<Hand>(allocator, 4);
    ResetHand(*hand);
    return hand;
}

void ResetHand(Hand& hand)
{
    for (uint32_t i = 0; i < kHandBoneCount; ++i)
        hand.m_HandBoneIndex[i] = -1;
}

void CopyHandPoseMuscles(const HandPose& source, HandPose& destination)
{
    for (uint32_t i = 0; i < kHandDoFCount; ++i)
        destination.m_DoFArray[i] = source.m_DoFArray[i];
}

void CopyHumanPose(HumanPose& destination, const HumanPose& source, bool musclesOnly)
{
    if (!musclesOnly)
    {
        destination.m_RootX = source.m_RootX;
        for (uint32_t g = 0; g < kHumanGoalCount; ++g)
            destination.m_GoalArray[g].m_X = source.m_GoalArray[g].m_X;
    }
    for (uint32_t i = 0; i < kBodyDoFCount; ++i)
        destination.m_DoFArray[i] = source.m_DoFArray[i];
    CopyHandPoseMuscles(source.m_LeftHandPose, destination.m_LeftHandPose);
    CopyHandPoseMuscles(source.m_RightHandPose, destination.m_RightHandPose);
}

void FoldMissingBoneMuscles(const Human& human, HumanPose& pose)
{
    if (human.m_HumanBoneIndex[kNeck] < 0)
        FoldOnto(pose, kNeckDoF, kHeadDoF, 3);
    if (human.m_HumanBoneIndex[kChest] < 0)
        FoldOnto(pose, kChestDoF, kSpineDoF, 3);
    if (human.m_HumanBoneIndex[kLeftShoulder] < 0)
        FoldShoulder(pose, kLeftArmDoF);
    if (human.m_HumanBoneIndex[kRightShoulder] < 0)
        FoldShoulder(pose, kRightArmDoF);
}

void ResetHumanPose(HumanPose& pose)
{
    pose.m_RootX = xform();
    for (uint32_t g = 0; g < kHumanGoalCount; ++g)
        pose.m_GoalArray[g].m_X = xform();
    for (uint32_t i = 0; i < kBodyDoFCount; ++i)
        pose.m_DoFArray[i] = 0.0f;
    for (uint32_t i = 0; i < kHandDoFCount; ++i)
    {
        pose.m_LeftHandPose.m_DoFArray[i] = 0.0f;
        pose.m_RightHandPose.m_DoFArray[i] = 0.0f;
    }
}
}
