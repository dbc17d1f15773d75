// The records of one avatar evaluation: the read-only constant set of an
// animator, its input and output, its persistent avatar and controller memory,
// its scratch workspaces, the per-layer blending state, the motion output and
// the evaluated-clip list. The animator owns them; evaluation only fills them.
#pragma once

#include <cstdint>
#include "Runtime/Animation/Kinemo/AnimationSet.h"
#include "Runtime/Animation/Kinemo/AvatarConstant.h"
#include "Runtime/Animation/Kinemo/ControllerConstant.h"
#include "Runtime/Animation/Kinemo/Human.h"
#include "Runtime/Animation/Kinemo/StateMachine.h"
#include "Runtime/Animation/Kinemo/ValueArray.h"

namespace kinemo
{
// Built by the animator when it binds; read-only during evaluation.
struct EvaluationConstantSet
{
    ValueArrayConstant* m_OutputValues = nullptr;         // layout of the animated values
    ValueArray* m_DefaultValues = nullptr;                // when no clip writes a value
    NodeValueBinding* m_TransformValueBindings = nullptr; // per avatar skeleton node
    bool* m_LayerRootMotionFlags = nullptr;               // per layer
    const AvatarConstant* m_AvatarConstant = nullptr;
    const ControllerConstant* m_ControllerConstant = nullptr; // null without a controller
    const AnimationSet* m_AnimationSet = nullptr;
};

// Root motion and foot reference frames of one evaluation.
struct MotionOutput
{
    xform m_DX;      // from the previous root to the new one, in the previous root's frame
    xform m_MotionX; // the root-motion bone at the sampled time
    xform m_MotionStartX;
    xform m_MotionStopX;
    xform m_PrevRootX;
    xform m_PrevLeftFootX;
    xform m_PrevRightFootX;
    xform m_TargetX; // the match-target goal at the target time
    float m_GravityWeight = 0.0f;
};

// Identity transforms and no gravity.
void ResetMotionOutput(MotionOutput& motion);

// One layer's saved transition blend, and the current layer's result.
struct BlendingState
{
    OffsetPtr<ValueArray> m_DynamicValuesBlending;
    OffsetPtr<ValueArrayMask> m_DynamicValuesBlendingMask;
    OffsetPtr<MotionOutput> m_MotionBlending;
    OffsetPtr<HumanPose> m_HumanPoseBlending;
    float m_BlendFactor = 0.0f;
};

struct ControllerMemory
{
    uint32_t m_StateMachineCount = 0;
    OffsetPtr<OffsetPtr<StateMachineMemory>> m_StateMachineMemory;
    uint32_t m_LayerCount = 0;
    OffsetPtr<BlendingState> m_InteruptedTransitionsBlendingStateArray; // per layer
    OffsetPtr<float> m_LayerWeights;                                    // per layer; layer 0's is not used by the blend
    OffsetPtr<ValueArray> m_Values;                                     // the controller's parameters
};

struct AvatarInput
{
    GotoStateInfo* m_GotoStateInfoArray = nullptr; // one per layer
    float m_DeltaTime = 0.0f;
    int32_t m_TargetIndex = -1; // the human goal or root a match-target request follows
    float m_TargetNormalizedTime = 1.0f;
    float m_FeetPivotActive = 1.0f;
    // The animator's own.
    bool m_StabilizeFeet = false;
    bool m_ForceStateTime = false;
    float m_StateTime = 0.0f;
    bool m_LayersAffectMassCenter = false;
};

// Persists between evaluations.
struct AvatarMemory
{
    OffsetPtr<ControllerMemory> m_ControllerMemory;
    xform m_AvatarX;
    xform m_LeftFootX;
    xform m_RightFootX;
    float4 m_Pivot;
    float m_PivotWeight = 0.5f;
    bool m_FirstEval = true;
    bool m_SkeletonPoseOutputReady = false;
};

struct EvaluatedClip
{
    uint32_t m_ClipID = 0xFFFFFFFFu;
    uint32_t m_LayerIndex = 0xFFFFFFFFu;
    float m_Weight = 0.0f; // leaf weight times state weight
    float m_PreviousTime = 0.0f;
    float m_Time = 0.0f;
    bool m_Reverse = false;
};

// One slot per clip a layer samples at once.
struct ClipSlots
{
    ValueArray** m_ValueArrays = nullptr;
    MotionOutput** m_MotionOutputs = nullptr;
    HumanPose** m_HumanPoses = nullptr;
    float* m_Weights = nullptr;
    uint32_t m_Count = 0;
};

// Scratch of the controller, rewritten every evaluation.
struct ControllerWorkspace
{
    StateMachineWorkspace** m_StateMachineWorkspaceArray = nullptr;
    StateMachineOutput** m_StateMachineOutputArray = nullptr;
    uint32_t m_StateMachineCount = 0;
    float* m_MotionSetTimingWeightArray = nullptr; // as many as the most motion sets of a machine
    ClipSlots* m_ClipSlots = nullptr;
    BlendingState m_LayerResult;
    uint32_t m_EvaluatedClipCount = 0;
    EvaluatedClip* m_EvaluatedClips = nullptr;
    ValueArray* m_ClipStartValues = nullptr;
    ValueArray* m_ClipStopValues = nullptr;
    ValueArrayMask* m_ClipValueMask = nullptr;
    ValueArrayMask* m_LayerValueMask = nullptr;
    ValueArrayMask* m_UntouchedValueMask = nullptr;
    bool* m_ReadTriggerArray = nullptr; // one per bool or trigger parameter
    bool m_HumanIKFlag = false;
    bool m_EvaluateFlag = false;
};

struct AvatarWorkspace
{
    SkeletonPose* m_BodySkeletonPoseWs = nullptr; // three poses of the human skeleton
    SkeletonPose* m_BodySkeletonPoseWsA = nullptr;
    SkeletonPose* m_BodySkeletonPoseWsB = nullptr;
    SkeletonPose* m_RootMotionSkeletonPoseWsA = nullptr; // local pose of the root-motion chain
    SkeletonPose* m_RootMotionSkeletonPoseWsB = nullptr; // its global pose
    HumanPose* m_HumanPoseWs = nullptr;                  // the additive reference pose
    ControllerWorkspace* m_ControllerWorkspace = nullptr;
    xform m_AvatarX; // this evaluation's provisional root
    float m_LeftFootSpeedT = 0.0f;
    float m_LeftFootSpeedQ = 0.0f;
    float m_RightFootSpeedT = 0.0f;
    float m_RightFootSpeedQ = 0.0f;
    bool m_IKOnFeet = false;
};

struct AvatarOutput
{
    ValueArray* m_DynamicValuesOutput = nullptr; // the animated values
    SkeletonPose* m_SkeletonPoseOutput = nullptr;
    MotionOutput* m_MotionOutput = nullptr;
    HumanPose* m_HumanPoseBaseOutput = nullptr; // layer 0 and the later layers that include the root
    HumanPose* m_HumanPoseOutput = nullptr;     // every layer
};

// Creation and release of the records, all through the animator's allocator;
// destroy operations accept null. A human avatar has a human skeleton with
// nodes; a root-motion avatar a root-motion bone.
void InitMotionOutput(MotionOutput& motion);
MotionOutput* CreateMotionOutput(memory::Allocator& allocator);
HumanPose* CreateHumanPose(memory::Allocator& allocator);

AvatarInput* CreateAvatarInput(const AvatarConstant* avatar, memory::Allocator& allocator);
void DestroyAvatarInput(AvatarInput* input, memory::Allocator& allocator);
AvatarMemory* CreateAvatarMemory(const AvatarConstant* avatar, memory::Allocator& allocator);
// The record only: the controller memory goes with DestroyControllerMemory.
void DestroyAvatarMemory(AvatarMemory* memory, memory::Allocator& allocator);
AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant& avatar, memory::Allocator& allocator);
void DestroyAvatarWorkspace(AvatarWorkspace* workspace, memory::Allocator& allocator);
AvatarOutput* CreateAvatarOutput(const AvatarConstant& avatar, bool hasTransformHierarchy, memory::Allocator& allocator);
void DestroyAvatarOutput(AvatarOutput* output, memory::Allocator& allocator);

// boundValues: the layout of the animated values the animator's bindings produce.
ControllerMemory* CreateControllerMemory(const ControllerConstant& controller, const AvatarConstant& avatar,
                                         const AnimationSet* set, const ValueArrayConstant* boundValues,
                                         memory::Allocator& allocator);
void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& allocator);
ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& controller, const AvatarConstant& avatar,
                                               const AnimationSet& set, const ValueArrayConstant* boundValues,
                                               memory::Allocator& allocator);
void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& allocator);
// Zeroed arrays of capacity slots; motion outputs only with root motion or a
// human, poses only with a human.
ClipSlots* CreateClipSlots(uint32_t capacity, bool rootMotion, bool human, memory::Allocator& allocator);
void DestroyClipSlots(ClipSlots* slots, memory::Allocator& allocator);
}

namespace kinemo
{
// The avatar memory and everything it reaches (controller memory, state
// machines, layer blends, parameters) copied as one relocatable block: into a
// new block of the allocator, or into the caller's block when it fits. size:
// the copy's length (also when the allocator refused the new block).
AvatarMemory* CopyAvatarMemoryBlob(const AvatarMemory& memory, memory::Allocator& allocator, uint32_t& size);
AvatarMemory* CopyAvatarMemoryInto(const AvatarMemory& memory, void* block, uint32_t blockSize, uint32_t& size);
}
