// Sampling a clip's curves: the streamed part read forward through a key cache
// (one cubic segment per curve), the dense part interpolated between frames,
// the constant part copied; one curve at a time; the motion, root and goal
// transforms and the human pose a clip's 134 human slots hold. Also the one
// check of a loaded clip's curve data.
#pragma once

#include <cstdint>
#include <string>
#include "Runtime/Animation/Kinemo/AnimationSet.h"
#include "Runtime/Animation/Kinemo/ClipMuscleConstant.h"

namespace kinemo
{
// Human slot groups of a clip's m_IndexArray.
enum ClipMuscleSlot
{
    kMotionSlot = 0,
    kRootSlot = 7,
    kGoalSlot = 14, // 7 per goal
    kBodyMuscleSlot = 42,
    kLeftHandMuscleSlot = 94,
    kRightHandMuscleSlot = 114,
};

// Streamed values, then dense, then the memory's constant count, from out[0].
void SampleClip(const Clip& clip, float time, ClipMemory& memory, float* out);
void SeekStreamedClip(const StreamedClip& streamed, ClipMemory& memory, float time);
void SampleStreamedClip(const StreamedClip& streamed, ClipMemory& memory, float time, float* out);
void SampleDenseClip(const DenseClip& dense, float time, float* out);
void SampleConstantClip(const ConstantClip& constant, uint32_t count, float* out);

float SampleClipCurve(const Clip& clip, const float& time, ClipMemory& memory, uint32_t curveIndex);
// The frames around time and the signed fraction between them.
void DenseClipFramePair(const DenseClip& dense, float time, const float*& frameA, const float*& frameB, float& fraction);
float SampleDenseClipCurve(const DenseClip& dense, uint32_t curve, float time);
float ConstantClipValue(const ConstantClip& constant, uint32_t curve);

// Seven slots from first as translation and normalised rotation; missing
// components 0, a missing rotation w 1. Identity without a clip.
xform SampleMotionX(const ClipMuscleConstant& muscle, ClipMemory& memory, float clipTime);
xform SampleRootX(const ClipMuscleConstant& muscle, ClipMemory& memory, float clipTime);
xform SampleGoalX(const ClipMuscleConstant& muscle, ClipMemory& memory, float clipTime, uint32_t goal);
bool HasMotionCurves(const ClipMuscleConstant& muscle);
// Root, goal transforms and muscles from a sampled buffer; nothing else.
void HumanPoseFromClipValues(const ClipMuscleConstant& muscle, const float* values, HumanPose& pose);
// The same from any source of curve values: read(curveIndex) -> float.
template<class Read>
void HumanPoseFromCurves(const ClipMuscleConstant& muscle, Read read, HumanPose& pose);

// Frames inside the words with rising times and curve indices below the
// count, ending in the end frame; dense frames times curves equal to the
// samples; human slots below the curve count. False with the first fault.
bool CheckClip(const ClipMuscleConstant& muscle, std::string& error);
// The clip's curves dropped: no streamed, dense or constant part, no slot.
void ClearClipCurves(ClipMuscleConstant& muscle);

template<class Read>
void HumanPoseFromCurves(const ClipMuscleConstant& muscle, Read read, HumanPose& pose)
{
    auto slot = [&](uint32_t s, float missing) {
        const int32_t index = muscle.m_IndexArray[s];
        return index != -1 ? read(uint32_t(index)) : missing;
    };
    auto transform = [&](uint32_t first, xform& x) {
        x.t = float4{slot(first, 0.0f), slot(first + 1, 0.0f), slot(first + 2, 0.0f), 0.0f};
        x.q = QuatNormalize(float4{slot(first + 3, 0.0f), slot(first + 4, 0.0f), slot(first + 5, 0.0f), slot(first + 6, 1.0f)});
    };
    pose.m_RootX.s = float4{1.0f, 1.0f, 1.0f, 1.0f};
    transform(kRootSlot, pose.m_RootX);
    for (uint32_t g = 0; g < kHumanGoalCount; ++g)
        transform(kGoalSlot + 7 * g, pose.m_GoalArray[g].m_X);
    for (uint32_t i = 0; i < kBodyDoFCount; ++i)
        pose.m_DoFArray[i] = slot(kBodyMuscleSlot + i, 0.0f);
    for (uint32_t i = 0; i < kHandDoFCount; ++i)
    {
        pose.m_LeftHandPose.m_DoFArray[i] = slot(kLeftHandMuscleSlot + i, 0.0f);
        pose.m_RightHandPose.m_DoFArray[i] = slot(kRightHandMuscleSlot + i, 0.0f);
    }
}
}
