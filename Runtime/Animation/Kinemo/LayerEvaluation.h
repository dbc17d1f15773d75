// One controller layer's result: the clips of its current and next state
// sampled into slots with their weights (the saved blend of an interrupted
// transition standing in for the current side), blended into the layer's
// values and mask, motion and human pose, saved while in a transition, and
// the foot speeds of the slots.
#pragma once

#include <cstdint>
#include "Runtime/Animation/Kinemo/StateClipSampling.h"

namespace kinemo
{
// avatarOutput only for layer 0. Returns the filled slots; valuesInOutput is
// set when the layer's values already are the output's.
uint32_t EvaluateLayer(const EvaluationConstantSet& constants, const AvatarInput& input, uint32_t layerIndex,
                       BlendingState& layerResult, AvatarMemory& avatarMemory, AvatarWorkspace& workspace,
                       AvatarOutput* avatarOutput, AnimationSetMemory& setMemory, bool& valuesInOutput);

bool BlendSlotValues(const ValueArray& defaults, const ValueArrayMask& layerMask, ValueArray** slotValues, const float* weights,
                     uint32_t n, ValueArray& layerValues, ValueArray* saveValues, ValueArrayMask* saveMask,
                     ValueArray* outputValues, bool additive);
void BlendSlotMotion(const MotionOutput* const* slotMotions, const float* weights, uint32_t n, MotionOutput& layerMotion,
                     MotionOutput* saveMotion, bool rootMotion, bool human, const HumanPoseMask& mask);
void BlendSlotHumanPoses(const HumanPose* const* slotPoses, const float* weights, uint32_t n, HumanPose& layerPose,
                         HumanPose* savePose);
}
