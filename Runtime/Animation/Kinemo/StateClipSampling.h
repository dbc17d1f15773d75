// Sampling the clips of one side of a layer's state machine into the clip
// slots: clip time, curves, animated values with their mask, root motion
// (generic or human), the additive reference, the loop blend, the gravity
// weight, the slot weight and the evaluated-clip record.
#pragma once

#include <cstdint>
#include "Runtime/Animation/Kinemo/ClipEvaluation.h"

namespace kinemo
{
// outputValues: for layer 0 the avatar output's values, which slot 0 then fills.
void SampleStateClips(const EvaluationConstantSet& constants, const AvatarInput& input, uint32_t layerIndex, bool additive,
                      bool currentSide, uint32_t& slotCount, AvatarWorkspace& workspace, ValueArray* outputValues,
                      AnimationSetMemory& setMemory, float* weights, float stateWeight);

void CurvesToValues(const ValueArray& defaults, const AnimationSetClip& clip, const float* curves, int32_t integerStride,
                    ValueArray& values, ValueArrayMask& clipMask);
void ClipStartStopValues(const ClipMuscleConstant& muscle, const AnimationSetClip& clip, const ValueArrayMask& clipMask,
                         ValueArray& startValues, ValueArray& stopValues);
void SubtractStartValues(const ValueArray& startValues, ValueArray& values, const ValueArrayMask& clipMask);
void ApplyLoopBlend(const ValueArray& startValues, const ValueArray& stopValues, ValueArray& values, float normalizedTime,
                    const ValueArrayMask& clipMask);
void GenericRootMotionToValues(const EvaluationConstantSet& constants, const MotionOutput& motion, ValueArray& values,
                               AvatarWorkspace& workspace);
// The root-motion bone's values rebased onto the root at x.
void RebaseRootMotionBone(const EvaluationConstantSet& constants, const xform& x, ValueArray& values, SkeletonPose& local,
                          SkeletonPose& global);
HumanPose& ClipStartHumanPose(const ClipMuscleConstant& muscle, const OffsetArray<ValueDelta>& deltas, HumanPose& pose);
// Root and goals relative to the reference, muscles minus the reference's.
void HumanPoseDifference(HumanPose& out, const HumanPose& pose, const HumanPose& reference);
}
