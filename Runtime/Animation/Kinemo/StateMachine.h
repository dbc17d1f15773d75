// One state machine of a controller advanced by one evaluation: the current
// state evaluated, a goto cross-fade started or the transitions that may leave
// the state (or interrupt the running one) tested, the running transition
// advanced, the next state evaluated and the transition finished. The
// machine's persistent memory, its input, output and workspace, and their
// creation.
#pragma once

#include <cstdint>
#include "Runtime/Animation/Kinemo/ControllerConstant.h"

namespace kinemo
{
struct AnimationSet;
struct BlendTreeNodeWeights;
struct BlendTreeOutput;
struct BlendTreeWorkspace;

// Transition IDs as the memory stores them.
const uint32_t kAnyStateTransitionId = 20000;  // plus an index of the any-state transitions
const uint32_t kGotoStateTransitionId = 30000; // a cross-fade that belongs to no transition

// A layer's jump request. A state ID of 0 marks the start of a transition
// taken in this evaluation, which the next state's evaluation consumes.
struct GotoStateInfo
{
    uint32_t m_StateID = 0;
    float m_NormalizedTime = 0.0f;
    float m_TransitionDuration = 0.0f;
    float m_TransitionTime = 0.0f;
    float m_StartTimeCarry = 0.0f; // seconds the destination starts past its offset
};

struct StateMachineMemory
{
    uint32_t m_MotionSetCount = 0;
    OffsetPtr<float> m_MotionSetAutoWeightArray; // how much of each motion set this evaluation produced
    uint32_t m_CurrentStateIndex = 0;
    uint32_t m_NextStateIndex = 0;
    uint32_t m_TransitionId = 0;
    float m_CurrentStatePreviousTime = 0.0f;
    float m_NextStatePreviousTime = 0.0f;
    float m_CurrentStateDuration = 0.0f;
    float m_NextStateDuration = 0.0f;
    float m_ExitStateDuration = 0.0f;
    float m_TransitionTime = 0.0f; // progress 0 to 1, past 1 in the evaluation it ends
    float m_TransitionDuration = 0.0f;
    float m_TransitionOffset = 0.0f;
    bool m_InInterruptedTransition = false;
    bool m_InTransition = false;
    bool m_ActiveGotoState = false; // the owning layer's request is pending
};

// The leaves of one motion set that play in one state, in arrays of the
// animation set's blended-clip capacity.
struct MotionSetOutput
{
    uint32_t m_LeafCount = 0;
    uint32_t* m_LeafIndexArray = nullptr; // index of the clip in the animation set
    float* m_WeightArray = nullptr;
    bool* m_ReverseArray = nullptr;
    bool* m_MirrorArray = nullptr;
    float* m_CycleOffsetArray = nullptr;
};

struct StateOutput
{
    MotionSetOutput* m_MotionSetOutputArray = nullptr; // one per motion set of the machine
    float m_NormalizedTime = 0.0f;
    float m_PreviousNormalizedTime = 0.0f;
    bool m_IKOnFeet = false;
};

struct StateMachineOutput
{
    float m_BlendFactor = 0.0f; // the next state's weight, 0 without a transition
    StateOutput m_CurrentStateOutput;
    StateOutput m_NextStateOutput;
    uint32_t m_MotionSetCount = 0;
};

struct StateMachineInput
{
    float m_DeltaTime = 0.0f;
    const ValueArray* m_Values = nullptr;                // the controller's parameters
    const float* m_MotionSetTimingWeightArray = nullptr; // per motion set
    GotoStateInfo* m_GotoStateInfo = nullptr;            // the owning layer's request
};

// Per motion set of a machine, the scratch of its states' blend trees.
struct BlendTreeWorkspaceSet
{
    BlendTreeWorkspace** m_BlendTreeWorkspaceArray = nullptr;
    BlendTreeOutput** m_BlendTreeOutputArray = nullptr;
    BlendTreeNodeWeights** m_BlendTreeNodeWeightsArray = nullptr;
    uint32_t m_Count = 0;
};

struct StateMachineWorkspace
{
    BlendTreeWorkspaceSet* m_BlendTreeWorkspaceSet = nullptr;
    const ValueArrayConstant* m_ValueConstants = nullptr; // the controller's parameters
    // The controller workspace's read-trigger field: one flag per bool value,
    // set when a finished transition consumed that trigger.
    bool* const* m_ReadTriggers = nullptr;
};

void EvaluateStateMachine(const StateMachineConstant& machine, const StateMachineInput& input, StateMachineOutput& output,
                          StateMachineMemory& memory, StateMachineWorkspace& workspace, const AnimationSet* animationSet);
// The first state whose path ID, or else name ID, is id; -1 when none.
int32_t FindStateIndex(const StateMachineConstant& machine, uint32_t id);
// The transition a running transition's ID names from the state; null for a
// goto cross-fade or an index past its array.
const TransitionConstant* GetTransitionConstant(const StateMachineConstant& machine, const StateConstant& state,
                                                uint32_t transitionId);

// Zeroed, in the machine's default state, one automatic weight per motion set.
StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& machine, memory::Allocator& allocator);
void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator);
// Per motion set a blend-tree workspace, an output of the capacity and node
// weights for the largest tree the machine's states use.
StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& machine, uint32_t blendedClipCapacity,
                                                   memory::Allocator& allocator);
void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& allocator);
StateMachineOutput* CreateStateMachineOutput(const StateMachineConstant& machine, uint32_t blendedClipCapacity,
                                             memory::Allocator& allocator);
void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& allocator);
}
