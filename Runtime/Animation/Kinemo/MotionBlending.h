// Motion output blending: which groups of a motion output take part (the
// delta with the avatar's root motion or a human root in the mask, the
// generic motion with root motion, the feet with both legs, the target with
// the root), the copy, the N-way blend of a layer's clips and the override
// and additive blends of a layer into the avatar's motion.
#pragma once

#include <cstdint>
#include "Runtime/Animation/Kinemo/EvaluationRecords.h"

namespace kinemo
{
bool HasBothLegs(const HumanPoseMask& mask);
void CopyMotionOutput(MotionOutput& destination, const MotionOutput& source, bool rootMotion, bool human,
                      const HumanPoseMask& mask);
void BlendMotionOutputs(MotionOutput& destination, const MotionOutput* const* motions, const float* weights, uint32_t n,
                        bool rootMotion, bool human, const HumanPoseMask& mask);
void BlendLayerMotion(const MotionOutput& layer, uint32_t layerIndex, float weight, bool additive, MotionOutput& out,
                      bool rootMotion, bool human, const HumanPoseMask& mask);
void AddMotionLayer(MotionOutput& out, const MotionOutput& layer, float weight, bool rootMotion, bool human,
                    const HumanPoseMask& mask);
void OverrideMotionLayer(MotionOutput& out, const MotionOutput& layer, float weight, bool rootMotion, bool human,
                         const HumanPoseMask& mask);
}
