// Hands, the full body mask, and the human pose copies, folds and reset.
#include "Runtime/Animation/Kinemo/Human.h"

#include <utility>
#include "Runtime/Animation/Kinemo/HumanTraits.h"
#include "Runtime/Animation/Kinemo/Skeleton.h"

namespace kinemo
{
namespace
{
// Parts of a missing shoulder's muscles that its upper arm takes over.
const float kShoulderDownUpToArm = 0.15f;
// The two factors add up to less than 1 and apply to different muscles, so a missing shoulder
// passes on only part of its motion.
const float kShoulderFrontBackToArm = 0.28125f;

// Each muscle is cleared as soon as it has been added, so folding the same pose again adds zero.
// The two ranges must not overlap; the callers pass groups that lie exactly count muscles apart.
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
    // 27 bits here and 32 in word0 make the 59; bits 27 to 31 of word1 stay clear.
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

// The source comes first here, the reverse of CopyHumanPose; both are plain pose references, so
// swapped arguments still compile when neither is const.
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
        // Only the transform is assigned, not the whole goal, so the destination keeps its own
        // goal weights.
        for (uint32_t g = 0; g < kHumanGoalCount; ++g)
            destination.m_GoalArray[g].m_X = source.m_GoalArray[g].m_X;
    }
    for (uint32_t i = 0; i < kBodyDoFCount; ++i)
        destination.m_DoFArray[i] = source.m_DoFArray[i];
    CopyHandPoseMuscles(source.m_LeftHandPose, destination.m_LeftHandPose);
    CopyHandPoseMuscles(source.m_RightHandPose, destination.m_RightHandPose);
}

// A negative bone index marks the bone as absent. The four folds touch separate muscles, so their
// order does not matter. The neck's muscles go to the head, although HumanAdjustMass sends its
// mass down to the chest.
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

// Goal weights, look-at and the grab and override fields survive this; InitHumanPose clears those
// too.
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

// There is no allocator here, so the skeleton, hands and arrays are detached, not released. A
// human that still owns handle or collider arrays needs them released beforehand.
Human& HumanInit(Human& human)
{
    human.m_RootX = xform();
    human.m_Skeleton.Set(nullptr);
    human.m_SkeletonPose.Set(nullptr);
    human.m_LeftHand.Set(nullptr);
    human.m_RightHand.Set(nullptr);
    human.m_Handles = OffsetArray<Handle>();
    human.m_ColliderArray = OffsetArray<Collider>();
    const float* masses = human::DefaultBoneMasses();
    float sum = 0.0f;
    for (uint32_t i = 0; i < kHumanBoneCount; ++i)
        sum += masses[i];
    for (uint32_t i = 0; i < kHumanBoneCount; ++i)
    {
        human.m_HumanBoneIndex[i] = -1;
        // Dividing by the sum turns the default masses into fractions of the body: a mass of 2 in
        // a total of 80 becomes 0.025.
        human.m_HumanBoneMass[i] = masses[i] / sum;
        human.m_ColliderIndex[i] = -1;
    }
    human.m_Scale = 1.0f;
    human.m_ArmTwist = 0.5f;
    human.m_ForeArmTwist = 0.5f;
    human.m_UpperLegTwist = 0.5f;
    human.m_LegTwist = 0.5f;
    human.m_ArmStretch = 0.05f;
    human.m_LegStretch = 0.05f;
    human.m_FeetSpacing = 0.0f;
    human.m_HasLeftHand = false;
    human.m_HasRightHand = false;
    return human;
}

// The skeleton and pose are referenced, not copied, and both hands stay null until the caller sets
// them.
Human* CreateHuman(Skeleton* skeleton, SkeletonPose* skeletonPose, uint32_t handleCount, uint32_t colliderCount,
                   memory::Allocator& allocator)
{
    Human* human = NewInAllocator<Human>(allocator, 16);
    // Must run before the fields below are filled, since it empties the arrays and clears the
    // skeleton pointers.
    HumanInit(*human);
    human->m_Skeleton.Set(skeleton);
    human->m_SkeletonPose.Set(skeletonPose);
    human->m_Handles.size = handleCount;
    human->m_Handles.data.Set(NewArrayInAllocator<Handle>(allocator, handleCount, 16));
    human->m_ColliderArray.size = colliderCount;
    human->m_ColliderArray.data.Set(NewArrayInAllocator<Collider>(allocator, colliderCount, 16));
    return human;
}

// Frees the record and its two arrays only; the skeleton, its pose and the hands stay with whoever
// owns them. The arrays go first because their pointers are stored in the human.
void DestroyHuman(Human* human, memory::Allocator& allocator)
{
    if (human == nullptr)
        return;
    if (Handle* handles = human->m_Handles.begin())
        allocator.Deallocate(handles);
    if (Collider* colliders = human->m_ColliderArray.begin())
        allocator.Deallocate(colliders);
    allocator.Deallocate(human);
}

Human& HumanAdjustMass(Human& human)
{
    // Order matters: neck and shoulders come before the chest, so a missing chest hands on what it
    // has just received. With neck 0.02 and chest 0.2 both missing, the chest grows to 0.22 and
    // the spine then gains all of it.
    const std::pair<HumanBone, HumanBone> moves[] = {{kNeck, kChest},  {kLeftShoulder, kChest}, {kRightShoulder, kChest},
                                                     {kChest, kSpine}, {kLeftToes, kLeftFoot},  {kRightToes, kRightFoot}};
    for (const auto& move : moves)
    {
        if (human.m_HumanBoneIndex[move.first] >= 0)
            continue;
        human.m_HumanBoneMass[move.second] += human.m_HumanBoneMass[move.first];
        // Zeroing the source keeps the total unchanged and makes a second call harmless.
        human.m_HumanBoneMass[move.first] = 0.0f;
    }
    return human;
}

// The lookup goes from bone to skeleton node to axes id, and each index is range-checked. The
// default axes are written first, so a failure at any step leaves them in place.
void GetHumanBoneAxes(Axes& axes, const Human& human, uint32_t bone)
{
    axes = Axes();
    const Skeleton* skeleton = human.m_Skeleton.Get();
    const int32_t node = bone < kHumanBoneCount ? human.m_HumanBoneIndex[bone] : -1;
    if (skeleton == nullptr || node < 0 || uint32_t(node) >= skeleton->m_Count)
        return;
    const int32_t id = skeleton->m_Node[uint32_t(node)].m_AxesId;
    if (id >= 0 && uint32_t(id) < skeleton->m_AxesArray.size)
        axes = skeleton->m_AxesArray[uint32_t(id)];
}

HandPose& InitHandPose(HandPose& pose)
{
    pose.m_GrabX = xform();
    for (uint32_t i = 0; i < kHandDoFCount; ++i)
        pose.m_DoFArray[i] = 0.0f;
    pose.m_Override = 0.0f;
    pose.m_CloseOpen = 0.0f;
    pose.m_InOut = 0.0f;
    pose.m_Grab = 0.0f;
    return pose;
}

HumanPose& InitHumanPose(HumanPose& pose)
{
    pose.m_RootX = xform();
    for (uint32_t g = 0; g < kHumanGoalCount; ++g)
    {
        pose.m_GoalArray[g].m_X = xform();
        pose.m_GoalArray[g].m_WeightT = 0.0f;
        pose.m_GoalArray[g].m_WeightR = 0.0f;
    }
    InitHandPose(pose.m_LeftHandPose);
    InitHandPose(pose.m_RightHandPose);
    for (uint32_t i = 0; i < kBodyDoFCount; ++i)
        pose.m_DoFArray[i] = 0.0f;
    pose.m_LookAtWeight = float4{};
    pose.m_LookAtPosition = float4{};
    return pose;
}

// Each element is read before the same element is written, so out may be pose itself.
void WeightHumanPose(HumanPose& out, const HumanPose& pose, float w)
{
    const float4 weight = Splat4(w);
    for (uint32_t g = 0; g < kHumanGoalCount; ++g)
        out.m_GoalArray[g].m_X = WeightXform(pose.m_GoalArray[g].m_X, weight);
    for (uint32_t i = 0; i < kBodyDoFCount; ++i)
        out.m_DoFArray[i] = w * pose.m_DoFArray[i];
    for (uint32_t i = 0; i < kHandDoFCount; ++i)
    {
        out.m_LeftHandPose.m_DoFArray[i] = w * pose.m_LeftHandPose.m_DoFArray[i];
        out.m_RightHandPose.m_DoFArray[i] = w * pose.m_RightHandPose.m_DoFArray[i];
    }
    out.m_RootX = WeightXform(pose.m_RootX, weight);
}

// The order of a and b matters for the goals and root, as transform products do not commute.
// Muscle sums are not clamped: 0.7 and 0.6 give 1.3.
void ComposeHumanPoses(HumanPose& out, const HumanPose& a, const HumanPose& b)
{
    for (uint32_t g = 0; g < kHumanGoalCount; ++g)
        out.m_GoalArray[g].m_X = XformMul(a.m_GoalArray[g].m_X, b.m_GoalArray[g].m_X);
    for (uint32_t i = 0; i < kBodyDoFCount; ++i)
        out.m_DoFArray[i] = a.m_DoFArray[i] + b.m_DoFArray[i];
    for (uint32_t i = 0; i < kHandDoFCount; ++i)
    {
        out.m_LeftHandPose.m_DoFArray[i] = a.m_LeftHandPose.m_DoFArray[i] + b.m_LeftHandPose.m_DoFArray[i];
        out.m_RightHandPose.m_DoFArray[i] = a.m_RightHandPose.m_DoFArray[i] + b.m_RightHandPose.m_DoFArray[i];
    }
    out.m_RootX = XformMul(a.m_RootX, b.m_RootX);
}

// Works as its own inverse: mirroring twice gives back the same pose up to rounding and quaternion
// sign. Goal weights, look-at and the hands' grab fields are not exchanged.
void MirrorHumanPose(HumanPose& pose)
{
    // One sign for each muscle before the legs, in groups of three for spine, chest, neck and
    // head, then pairs for the eyes and jaw. The first muscle of each group keeps its sign and the
    // others flip. The eyes are not exchanged with each other.
    static const float kSideSigns[18] = {1, -1, -1, 1, -1, -1, 1, -1, -1, 1, -1, -1, 1, -1, 1, -1, 1, -1};
    const float4 translationMirror{-1.0f, 1.0f, 1.0f, 1.0f};
    // Reflecting across x keeps a quaternion's x and w and negates y and z: a turn about y of (0,
    // 0.6, 0, 0.8) becomes (0, -0.6, 0, 0.8), the same angle the other way.
    const float4 rotationMirror{1.0f, -1.0f, -1.0f, 1.0f};
    // Quaternions with w 0 are half turns, here about y for feet and about z for hands.
    const float4 footCorrection{0.0f, 1.0f, 0.0f, 0.0f};
    const float4 handCorrection{0.0f, 0.0f, 1.0f, 0.0f};
    for (uint32_t i = 0; i < 18; ++i)
        pose.m_DoFArray[i] *= kSideSigns[i];
    // Nine muscles per arm and eight per leg, matching the spacing of the group offsets. Limb
    // muscles change sides without a change of sign.
    for (uint32_t i = 0; i < 9; ++i)
        std::swap(pose.m_DoFArray[kLeftArmDoF + i], pose.m_DoFArray[kRightArmDoF + i]);
    for (uint32_t i = 0; i < 8; ++i)
        std::swap(pose.m_DoFArray[kLeftLegDoF + i], pose.m_DoFArray[kRightLegDoF + i]);
    std::swap(pose.m_GoalArray[0].m_X, pose.m_GoalArray[1].m_X);
    std::swap(pose.m_GoalArray[2].m_X, pose.m_GoalArray[3].m_X);
    for (uint32_t g = 0; g < kHumanGoalCount; ++g)
    {
        xform& x = pose.m_GoalArray[g].m_X;
        x.t = x.t * translationMirror;
        // The correction is multiplied on the right, so it turns the goal in its own frame after
        // the reflection. The swaps above stay within feet and within hands, so g < 2 still means
        // a foot.
        x.q = QuatNormalize(QuatMul(x.q * rotationMirror, g < 2 ? footCorrection : handCorrection));
    }
    pose.m_RootX.t = pose.m_RootX.t * translationMirror;
    // The root has no side and needs no half turn; sign changes alone keep the quaternion's
    // length, so it is not normalized.
    pose.m_RootX.q = pose.m_RootX.q * rotationMirror;
    for (uint32_t i = 0; i < kHandDoFCount; ++i)
        std::swap(pose.m_LeftHandPose.m_DoFArray[i], pose.m_RightHandPose.m_DoFArray[i]);
}
}
