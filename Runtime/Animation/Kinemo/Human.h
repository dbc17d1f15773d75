// The human description an avatar carries (a second skeleton in a fixed human
// layout with masses, twist factors, hands, handles and collision volumes) and
// the human pose: body transform, four IK goals, look-at target and the body
// and hand muscles. The numbering of bones and muscles, the pose copies and
// the folding of the muscles of optional bones a human lacks.
#pragma once

#include <cstdint>
#include "Runtime/Animation/Kinemo/KinemoTransfer.h"
#include "Runtime/Animation/Kinemo/Xform.h"

namespace kinemo
{
struct Skeleton;
struct SkeletonPose;
struct Axes;

enum HumanBone
{
    kHips,
    kLeftUpperLeg,
    kRightUpperLeg,
    kLeftLowerLeg,
    kRightLowerLeg,
    kLeftFoot,
    kRightFoot,
    kSpine,
    kChest,
    kNeck,
    kHead,
    kLeftShoulder,
    kRightShoulder,
    kLeftUpperArm,
    kRightUpperArm,
    kLeftLowerArm,
    kRightLowerArm,
    kLeftHand,
    kRightHand,
    kLeftToes,
    kRightToes,
    kLeftEye,
    kRightEye,
    kJaw,
    kHumanBoneCount,
};

// The first body muscle of each group; an arm's muscles are shoulder down-up,
// shoulder front-back, arm down-up, arm front-back, then the others.
enum BodyDoF
{
    kSpineDoF = 0,
    kChestDoF = 3,
    kNeckDoF = 6,
    kHeadDoF = 9,
    kLeftEyeDoF = 12,
    kRightEyeDoF = 14,
    kJawDoF = 16,
    kLeftLegDoF = 18,
    kRightLegDoF = 26,
    kLeftArmDoF = 34,
    kRightArmDoF = 43,
    kBodyDoFCount = 52,
};

const uint32_t kHandBoneCount = 15; // finger 3f + phalanx
const uint32_t kHandDoFCount = 20;  // finger 4f + muscle
const uint32_t kHumanGoalCount = 4; // left foot, right foot, left hand, right hand

// Bits of the human-pose elements a layer affects, in two words.
struct HumanPoseMask
{
    uint32_t word0 = 0;
    uint32_t word1 = 0;

    static const char* GetTypeString() { return "HumanPoseMask"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(word0, "word0");
        transfer.Transfer(word1, "word1");
    }
};

// The 59 low bits: the whole body.
void SetFullBodyMask(HumanPoseMask& mask);

// Human skeleton node of each finger bone, -1 when absent.
struct Hand
{
    StaticArray<int32_t, kHandBoneCount> m_HandBoneIndex;

    static const char* GetTypeString() { return "Hand"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_HandBoneIndex, "m_HandBoneIndex");
    }
};

// A hand with every bone index -1, and the same reset of an existing hand.
Hand* CreateHand(memory::Allocator& allocator);
void ResetHand(Hand& hand);

struct Handle
{
    xform m_X;
    uint32_t m_ParentHumanIndex = uint32_t(-1);
    uint32_t m_ID = uint32_t(-1);

    static const char* GetTypeString() { return "Handle"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_X, "m_X");
        transfer.Transfer(m_ParentHumanIndex, "m_ParentHumanIndex");
        transfer.Transfer(m_ID, "m_ID");
    }
};

// One bone's collision volume in its muscle frame.
struct Collider
{
    xform m_X;
    uint32_t m_Type = 1;
    uint32_t m_XMotionType = 0;
    uint32_t m_YMotionType = 0;
    uint32_t m_ZMotionType = 0;
    float m_MinLimitX = 0.0f;
    float m_MaxLimitX = 0.0f;
    float m_MaxLimitY = 0.0f;
    float m_MaxLimitZ = 0.0f;

    static const char* GetTypeString() { return "Collider"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_X, "m_X");
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(m_XMotionType, "m_XMotionType");
        transfer.Transfer(m_YMotionType, "m_YMotionType");
        transfer.Transfer(m_ZMotionType, "m_ZMotionType");
        transfer.Transfer(m_MinLimitX, "m_MinLimitX");
        transfer.Transfer(m_MaxLimitX, "m_MaxLimitX");
        transfer.Transfer(m_MaxLimitY, "m_MaxLimitY");
        transfer.Transfer(m_MaxLimitZ, "m_MaxLimitZ");
    }
};

// Present when its skeleton has at least one node: node 0 the body root, node 1 the hips.
struct Human
{
    xform m_RootX;
    OffsetPtr<Skeleton> m_Skeleton;
    OffsetPtr<SkeletonPose> m_SkeletonPose;
    OffsetPtr<Hand> m_LeftHand;
    OffsetPtr<Hand> m_RightHand;
    OffsetArray<Handle> m_Handles;
    OffsetArray<Collider> m_ColliderArray;
    StaticArray<int32_t, kHumanBoneCount> m_HumanBoneIndex;
    StaticArray<float, kHumanBoneCount> m_HumanBoneMass;
    StaticArray<int32_t, kHumanBoneCount> m_ColliderIndex;
    float m_Scale = 0.0f;
    float m_ArmTwist = 0.0f;
    float m_ForeArmTwist = 0.0f;
    float m_UpperLegTwist = 0.0f;
    float m_LegTwist = 0.0f;
    float m_ArmStretch = 0.0f;
    float m_LegStretch = 0.0f;
    float m_FeetSpacing = 0.0f;
    bool m_HasLeftHand = false;
    bool m_HasRightHand = false;

    static const char* GetTypeString() { return "Human"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct HumanGoal
{
    xform m_X;
    float m_WeightT = 0.0f;
    float m_WeightR = 0.0f;

    static const char* GetTypeString() { return "HumanGoal"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_X, "m_X");
        transfer.Transfer(m_WeightT, "m_WeightT");
        transfer.Transfer(m_WeightR, "m_WeightR");
    }
};

struct HandPose
{
    xform m_GrabX;
    StaticArray<float, kHandDoFCount> m_DoFArray;
    float m_Override = 0.0f;
    float m_CloseOpen = 0.0f;
    float m_InOut = 0.0f;
    float m_Grab = 0.0f;

    static const char* GetTypeString() { return "HandPose"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_GrabX, "m_GrabX");
        transfer.Transfer(m_DoFArray, "m_DoFArray");
        transfer.Transfer(m_Override, "m_Override");
        transfer.Transfer(m_CloseOpen, "m_CloseOpen");
        transfer.Transfer(m_InOut, "m_InOut");
        transfer.Transfer(m_Grab, "m_Grab");
    }
};

struct HumanPose
{
    xform m_RootX;
    float4 m_LookAtPosition;
    float4 m_LookAtWeight; // clamp, body, head, eyes
    StaticArray<HumanGoal, kHumanGoalCount> m_GoalArray;
    HandPose m_LeftHandPose;
    HandPose m_RightHandPose;
    StaticArray<float, kBodyDoFCount> m_DoFArray;

    static const char* GetTypeString() { return "HumanPose"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_RootX, "m_RootX");
        transfer.Transfer(m_LookAtPosition, "m_LookAtPosition");
        transfer.Transfer(m_LookAtWeight, "m_LookAtWeight");
        transfer.Transfer(m_GoalArray, "m_GoalArray");
        transfer.Transfer(m_LeftHandPose, "m_LeftHandPose");
        transfer.Transfer(m_RightHandPose, "m_RightHandPose");
        transfer.Transfer(m_DoFArray, "m_DoFArray");
    }
};

// The body and goal transforms unless musclesOnly, then the body and hand
// muscles; look-at, goal weights and other hand fields are not copied.
void CopyHumanPose(HumanPose& destination, const HumanPose& source, bool musclesOnly);
void CopyHandPoseMuscles(const HandPose& source, HandPose& destination);
// The muscles of a missing neck, chest or shoulder moved onto their neighbours.
void FoldMissingBoneMuscles(const Human& human, HumanPose& pose);
// Identity body and goal transforms, zero muscles; the rest keeps its values.
void ResetHumanPose(HumanPose& pose);

// The defaults of a human: no skeleton, hands, handles or volumes, every bone
// and volume index -1, the default masses scaled to a sum of 1, unit scale,
// twists 0.5 and stretches 0.05.
Human& HumanInit(Human& human);
// A new human over the skeleton and its pose, with handleCount default handles
// and colliderCount default volumes.
Human* CreateHuman(Skeleton* skeleton, SkeletonPose* skeletonPose, uint32_t handleCount, uint32_t colliderCount,
                   memory::Allocator& allocator);
void DestroyHuman(Human* human, memory::Allocator& allocator);
// The mass of missing neck, shoulders and chest goes toward the spine, that of
// missing toes to their foot; the total stays.
Human& HumanAdjustMass(Human& human);
// The axes of the node a human bone maps to; new axes when it has none.
void GetHumanBoneAxes(Axes& axes, const Human& human, uint32_t bone);

// The neutral pose: identity transforms, zero muscles, goal and look-at weights.
HumanPose& InitHumanPose(HumanPose& pose);
HandPose& InitHandPose(HandPose& pose);
// Goals, muscles and root weighted by w (transforms as WeightXform); nothing
// else of out is written.
void WeightHumanPose(HumanPose& out, const HumanPose& pose, float w);
// Goals and root a ∘ b, muscles a + b; out may be a or b.
void ComposeHumanPoses(HumanPose& out, const HumanPose& a, const HumanPose& b);
// Left for right, in place: side muscles change sign, arms, legs, goals and
// hands are exchanged and the goals and root reflected across x.
void MirrorHumanPose(HumanPose& pose);
}

#include "Runtime/Animation/Kinemo/Skeleton.h"

template<class TransferFunction>
void kinemo::Human::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_RootX, "m_RootX");
    transfer.Transfer(m_Skeleton, "m_Skeleton");
    transfer.Transfer(m_SkeletonPose, "m_SkeletonPose");
    transfer.Transfer(m_LeftHand, "m_LeftHand");
    transfer.Transfer(m_RightHand, "m_RightHand");
    transfer.Transfer(m_Handles, "m_Handles");
    transfer.Transfer(m_ColliderArray, "m_ColliderArray");
    transfer.Transfer(m_HumanBoneIndex, "m_HumanBoneIndex");
    transfer.Transfer(m_HumanBoneMass, "m_HumanBoneMass");
    transfer.Transfer(m_ColliderIndex, "m_ColliderIndex");
    transfer.Transfer(m_Scale, "m_Scale");
    transfer.Transfer(m_ArmTwist, "m_ArmTwist");
    transfer.Transfer(m_ForeArmTwist, "m_ForeArmTwist");
    transfer.Transfer(m_UpperLegTwist, "m_UpperLegTwist");
    transfer.Transfer(m_LegTwist, "m_LegTwist");
    transfer.Transfer(m_ArmStretch, "m_ArmStretch");
    transfer.Transfer(m_LegStretch, "m_LegStretch");
    transfer.Transfer(m_FeetSpacing, "m_FeetSpacing");
    transfer.Transfer(m_HasLeftHand, "m_HasLeftHand");
    transfer.Transfer(m_HasRightHand, "m_HasRightHand");
    transfer.Align();
}
