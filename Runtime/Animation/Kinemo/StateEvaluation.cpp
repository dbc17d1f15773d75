// State evaluation: leaf lists, effective duration and normalized time.
#include "Runtime/Animation/Kinemo/StateEvaluation.h"

#include <cmath>
#include <limits>
#include "Runtime/Animation/Kinemo/BlendTree.h"

namespace kinemo
{
namespace
{
// Turns one state into leaf lists, a duration and a normalized time. EvaluateState empties the
// lists, has the blend tree of each motion set evaluated and its leaves appended, then divides the
// delta time by the resulting duration to move the state's clock. The tree outputs are scratch
// shared between states, while the lists and times go to the state's output and the machine's
// memory. A motion set whose tree index is negative or out of range has no tree, gets no leaves
// and takes no part in the timing.
const BlendTreeConstant* TreeOfMotionSet(const StateConstant& state, uint32_t motionSet)
{
    const int32_t index = state.m_BlendTreeConstantIndexArray[motionSet];
    if (index < 0 || uint32_t(index) >= state.m_BlendTreeConstantArray.size)
        return nullptr;
    return state.m_BlendTreeConstantArray[uint32_t(index)].Get();
}

// Appends the tree's leaf records to the motion set's leaf list.
void AppendLeaves(const StateConstant& state, const LeafInfoConstant& leafInfo, const BlendTreeOutput& tree, float weight,
                  MotionSetOutput& leaves)
{
    const bool reverse = state.m_Speed < 0.0f;
    uint32_t searchFrom = 0;
    // The first free record ends the list, which is why EvaluateBlendTree marks the rest with
    // kNoClip.
    for (uint32_t r = 0; r < tree.m_Capacity && tree.m_Leaves[r].m_ClipID != kNoClip; ++r)
    {
        const BlendTreeLeaf& record = tree.m_Leaves[r];
        const uint32_t n = leaves.m_LeafCount;
        leaves.m_WeightArray[n] = record.m_Weight * weight;
        // Two reversals cancel: a reversed leaf in a state of negative speed plays forward.
        // Mirroring below works the same way.
        leaves.m_ReverseArray[n] = record.m_Reverse != reverse;
        leaves.m_MirrorArray[n] = record.m_Mirror != state.m_Mirror;
        leaves.m_CycleOffsetArray[n] = record.m_CycleOffset + state.m_CycleOffset;
        // Leaves come in node order, so each is searched after the previous match.
        while (searchFrom < leafInfo.m_IDArray.size && leafInfo.m_IDArray[searchFrom] != record.m_ClipID)
            ++searchFrom;
        if (searchFrom < leafInfo.m_IDArray.size)
        {
            // With ids {7, 9, 7} and an offset of 10, two records of clip 7 get the indices 10 and
            // 12, not 10 twice. The count grows only on a match, so the next record overwrites an
            // unmatched one.
            leaves.m_LeafIndexArray[n] = leafInfo.m_IndexOffset + searchFrom;
            leaves.m_LeafCount = n + 1;
            ++searchFrom;
        }
    }
}
}

void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeWorkspace& workspace, BlendTreeOutput& output,
                       BlendTreeNodeWeights& nodeWeights, const AnimationSet* animationSet, uint32_t indexOffset)
{
    output.m_Duration = 0.0f;
    const uint32_t written =
        tree.m_NodeArray.size != 0 ? ComputeBlendTreeLeaves(tree, workspace, output, nodeWeights, animationSet, indexOffset) : 0;
    // Every record past the written ones is free (the written ones are whole).
    for (uint32_t r = written; r < output.m_Capacity; ++r)
        output.m_Leaves[r].m_ClipID = kNoClip;
    if (written == 0)
        output.m_Duration = 1.0f;
}

float EvaluateStateBlendTrees(const StateConstant& state, StateResult& result, BlendTreeWorkspaceSet& blendTreeWorkspace,
                              const ValueArrayConstant* valueConstants, const StateMachineInput& input, float weight,
                              const AnimationSet* animationSet)
{
    const float* timing = input.m_MotionSetTimingWeightArray;
    float total = 0.0f;
    for (uint32_t k = 0; k < state.m_MotionSetCount; ++k)
    {
        const BlendTreeConstant* tree = TreeOfMotionSet(state, k);
        if (tree == nullptr)
            continue;
        BlendTreeWorkspace& workspace = *blendTreeWorkspace.m_BlendTreeWorkspaceArray[k];
        workspace.m_ValueConstants = valueConstants;
        workspace.m_Values = input.m_Values;
        BlendTreeOutput& output = *blendTreeWorkspace.m_BlendTreeOutputArray[k];
        const LeafInfoConstant& leafInfo = state.m_LeafInfoArray[k];
        EvaluateBlendTree(*tree, workspace, output, *blendTreeWorkspace.m_BlendTreeNodeWeightsArray[k], animationSet,
                          leafInfo.m_IndexOffset);
        AppendLeaves(state, leafInfo, output, weight, result.m_Output->m_MotionSetOutputArray[k]);

        // A motion set's share of the timing: its own weight, less what the later
        // motion sets with a tree take.
        float share = timing != nullptr ? timing[k] : (k == 0 ? 1.0f : 0.0f);
        // Weights of 1, 0.5 and 0.25 give shares of 1 * 0.5 * 0.75 = 0.375, 0.5 * 0.75 = 0.375 and
        // 0.25, which add up to 1. Without timing weights just motion set 0 counts.
        for (uint32_t j = k + 1; j < state.m_MotionSetCount; ++j)
            if (TreeOfMotionSet(state, j) != nullptr)
                share *= 1.0f - (timing != nullptr ? timing[j] : 0.0f);
        total += output.m_Duration * share;
    }
    return total;
}

void EvaluateState(const ValueArrayConstant* valueConstants, const StateConstant& state, const StateMachineInput& input,
                   StateMachineMemory& memory, StateResult& result, BlendTreeWorkspaceSet& blendTreeWorkspace, bool isCurrent,
                   const AnimationSet* animationSet)
{
    StateOutput& output = *result.m_Output;
    // AppendLeaves adds to the lists, so they must be emptied first.
    for (uint32_t k = 0; k < state.m_MotionSetCount; ++k)
        output.m_MotionSetOutputArray[k].m_LeafCount = 0;
    output.m_IKOnFeet = state.m_IKOnFeet;

    const float blended = EvaluateStateBlendTrees(state, result, blendTreeWorkspace, valueConstants, input, 1.0f, animationSet);
    // The speed's sign reverses the leaves, not the time; a speed of 0 stops it.
    const float speed = std::fabs(state.m_Speed);
    // A blend of 2 seconds at speed -2 lasts 1 second. At speed 0 the duration is infinite and the
    // step becomes 0.
    const float duration = speed > 0.0f ? blended / speed : std::numeric_limits<float>::infinity();
    result.m_Duration = duration;
    // A duration of 0 would divide by zero; with 1 the time advances by the delta itself.
    const float divisor = duration == 0.0f ? 1.0f : duration;
    const float step = input.m_DeltaTime / divisor;

    GotoStateInfo* request = input.m_GotoStateInfo;
    float time = 0.0f;
    // State id 0 marks a request made by a transition; one with another id is left for
    // EvaluateStateMachine.
    if (memory.m_ActiveGotoState && request != nullptr && request->m_StateID == 0)
    {
        // The destination of a transition taken in this evaluation.
        time = request->m_NormalizedTime + request->m_StartTimeCarry / divisor;
        // The carry is in seconds and is rescaled to this state: 0.2 seconds in a 4 second state
        // add 0.05 to the offset. The previous time is set one step back, and no further step is
        // added.
        output.m_PreviousNormalizedTime = time - step;
        output.m_NormalizedTime = time;
        memory.m_ActiveGotoState = false;
        request->m_StartTimeCarry = 0.0f;
    }
    else
    {
        const float previous = isCurrent ? memory.m_CurrentStatePreviousTime : memory.m_NextStatePreviousTime;
        time = previous + step;
        output.m_NormalizedTime = time;
        output.m_PreviousNormalizedTime = previous;
    }
    // The stored time is the start of the next evaluation's step.
    if (isCurrent)
    {
        memory.m_CurrentStatePreviousTime = time;
        memory.m_CurrentStateDuration = duration;
    }
    else
    {
        memory.m_NextStatePreviousTime = time;
        memory.m_NextStateDuration = duration;
    }
}
}
