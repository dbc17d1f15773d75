// Building controller constants at run time (the animator's one-clip
// controller, the defaults a reader fills): layers, states, state machines,
// single-clip and default blend-tree nodes, uniform value-array constants, and
// the controller constant that ties them together and numbers their leaves.
// Every record comes from the given allocator; the given records are pointed
// at, not copied.
#pragma once

#include <cstdint>
#include "Runtime/Animation/Kinemo/ControllerConstant.h"

namespace kinemo
{
// Refused with an error, and null, when the records fail the constant check.
// Numbers the leaves of every (layer, state) pair consecutively across the
// controller, in the states' leaf lists.
ControllerConstant* CreateControllerConstant(uint32_t layerCount, LayerConstant* const* layers, uint32_t stateMachineCount,
                                             StateMachineConstant* const* stateMachines, ValueArrayConstant* values,
                                             ValueArray* defaultValues, memory::Allocator& allocator);

// A default layer (state machine 0, motion set 0, no body mask, no skeleton
// mask, override blending, weight 1, IK pass), with the given indices.
LayerConstant* CreateLayerConstant(uint32_t stateMachineIndex, uint32_t motionSetIndex, memory::Allocator& allocator);
LayerConstant* AllocateLayerConstant(memory::Allocator& allocator, uint32_t alignment);

// blendTrees holds one tree per motion set, null where the state plays none.
StateConstant* CreateStateConstant(TransitionConstant* const* transitions, uint32_t transitionCount, float speed, bool ikOnFeet,
                                   bool mirror, float cycleOffset, BlendTreeConstant* const* blendTrees, uint32_t motionSetCount,
                                   uint32_t nameID, uint32_t pathID, uint32_t tagID, bool loop, memory::Allocator& allocator);
StateMachineConstant* CreateStateMachineConstant(StateConstant* const* states, uint32_t stateCount, uint32_t defaultState,
                                                 TransitionConstant* const* anyStateTransitions, uint32_t anyStateTransitionCount,
                                                 uint32_t motionSetCount, memory::Allocator& allocator);

// One leaf playing the clip at its own length.
BlendTreeConstant* CreateSingleClipBlendTree(uint32_t clipID, memory::Allocator& allocator);
// A node without clip, children or data; null when the allocator has no memory.
BlendTreeNodeConstant* CreateBlendTreeNodeConstant(memory::Allocator& allocator, uint32_t alignment);
// The nodes with a clip, and their clip IDs in node order.
uint32_t CountBlendTreeLeaves(const BlendTreeConstant& tree);
void GetBlendTreeLeafClipIDs(const BlendTreeConstant& tree, uint32_t* out);

// count values of one type, each at the slot of its position; IDs for the caller.
ValueArrayConstant* CreateUniformValueArrayConstant(uint32_t type, uint32_t count, memory::Allocator& allocator);
void InitUniformValueArrayConstant(ValueArrayConstant& constant, uint32_t type, uint32_t count, memory::Allocator& allocator);
}
