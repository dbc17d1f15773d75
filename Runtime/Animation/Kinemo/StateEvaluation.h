// Evaluating one state: its blend tree of each motion set turned into the
// state's per-motion-set leaf lists (with the state's speed sign, mirror and
// cycle offset), its effective duration from the blended clip lengths and the
// motion-set timing weights, and its normalized time advanced.
#pragma once

#include "Runtime/Animation/Kinemo/StateMachine.h"

namespace kinemo
{
struct BlendTreeConstant;

struct StateResult
{
    float m_Duration = 0.0f; // effective seconds
    StateOutput* m_Output = nullptr;
};

// isCurrent chooses the memory fields of the current or of the next state.
void EvaluateState(const ValueArrayConstant* valueConstants, const StateConstant& state, const StateMachineInput& input,
                   StateMachineMemory& memory, StateResult& result, BlendTreeWorkspaceSet& blendTreeWorkspace, bool isCurrent,
                   const AnimationSet* animationSet);
// The blended seconds before the speed applies; every leaf weight times weight.
float EvaluateStateBlendTrees(const StateConstant& state, StateResult& result, BlendTreeWorkspaceSet& blendTreeWorkspace,
                              const ValueArrayConstant* valueConstants, const StateMachineInput& input, float weight,
                              const AnimationSet* animationSet);
// The tree's leaf records; a tree that weighs no leaf lasts 1 second.
void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeWorkspace& workspace, BlendTreeOutput& output,
                       BlendTreeNodeWeights& nodeWeights, const AnimationSet* animationSet, uint32_t indexOffset);
}
