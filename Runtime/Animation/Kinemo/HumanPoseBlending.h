// Human pose blending: the N-way blend of a layer's clip poses, the masked
// copy of layer 0 and the override and additive blends of later layers into
// the output pose and, where the mask has the root, the root-layer pose.
// Mask bits: 0 the root, 1-52 the body muscles, 53-56 the goals, 57 and 58
// the left and right hand.
#pragma once

#include <cstdint>
#include "Runtime/Animation/Kinemo/Human.h"

namespace kinemo
{
void BlendHumanPoses(HumanPose& destination, const HumanPose* const* poses, const float* weights, uint32_t n);
void BlendLayerHumanPose(const Human& human, const HumanPose& layerPose, const HumanPoseMask& mask, uint32_t layerIndex,
                         float weight, bool additive, HumanPose& humanPose, HumanPose& rootLayerHumanPose);
void CopyHumanPoseMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask);
void OverrideHumanPoseLayer(HumanPose& destination, const HumanPose& layerPose, float weight, const HumanPoseMask& mask);
void AddHumanPoseLayer(HumanPose& destination, const HumanPose& layerPose, float weight, const HumanPoseMask& mask);
}
