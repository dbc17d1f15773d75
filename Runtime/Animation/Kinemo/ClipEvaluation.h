// One sampled clip's motion: the clip time of a normalized state time, the
// generic root motion of a clip's motion curves, and for a human avatar the
// pose relative to the motion, the motion and its delta, the previous feet,
// the match target, the loop correction and mirroring.
#pragma once

#include <cstdint>
#include "Runtime/Animation/Kinemo/AnimationSet.h"
#include "Runtime/Animation/Kinemo/EvaluationRecords.h"

namespace kinemo
{
struct ClipEvaluationInput
{
    float m_NormalizedTime = 0.0f;
    float m_PreviousNormalizedTime = 0.0f;
    int32_t m_TargetIndex = 0; // 0 the motion, 1 the body root, 2-5 the goals
    float m_TargetNormalizedTime = 1.0f;
    bool m_Reverse = false;
    bool m_Mirror = false;
    float m_CycleOffset = 0.0f;
};

// Seconds into the clip: with loop the signed fraction of the offset time,
// else the time clamped to [0, 1]; reversed from the end. normalizedOut gets
// the fraction used, cyclesOut the whole cycles.
float ComputeClipTime(float normalizedTime, float startTime, float stopTime, float cycleOffset, bool loop, bool reverse,
                      float& normalizedOut, float& cyclesOut);

// m_DX, m_MotionX, m_MotionStartX and m_MotionStopX from the motion curves,
// turn only, with the clip's root-motion settings.
void ComputeGenericRootMotion(const ClipMuscleConstant& muscle, const ClipEvaluationInput& input, MotionOutput& motion,
                              ClipMemory& memory);
// The body root and feet at the previous time, before the curves are sampled now.
void ComputePrevHumanRootAndFeet(const ClipMuscleConstant& muscle, const ClipEvaluationInput& input, MotionOutput& motion,
                                 ClipMemory& memory);
void EvaluateHumanClip(const ClipMuscleConstant& muscle, const ClipEvaluationInput& input, const float* curveValues,
                       MotionOutput& motion, HumanPose& pose, ClipMemory& memory);
}
