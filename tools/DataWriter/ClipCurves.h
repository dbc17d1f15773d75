// A clip's Kinemo curves made from described key curves, as a clip's importer
// stores them: a streamed part with one cubic segment per key interval (a
// frame at every key time, the curves keyed there, and a keyless end frame
// no time passes), a dense part of frames sampled at a fixed rate, and a
// constant part; each curve's start and stop values and its human slot.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Animation/Kinemo/ClipMuscleConstant.h"
#include "Runtime/Animation/Kinemo/KinemoAllocators.h"

class AnimationClip;

struct DescribedCurveKey
{
    float time = 0.0f;
    float value = 0.0f;
    float inSlope = 0.0f;
    float outSlope = 0.0f;
};

struct DescribedClipCurve
{
    enum Part
    {
        kStreamed,
        kDense,
        kConstant,
    };
    Part part = kStreamed;
    int32_t slot = -1;                   // human slot of m_IndexArray, or -1
    std::vector<DescribedCurveKey> keys; // rising times; a constant curve's one value is keys[0]
    float sampleRate = 30.0f;            // frames per second of the dense part
};

// The Hermite value of the keys at time: the first key's before it, the last one's after it.
float EvaluateDescribedCurve(const std::vector<DescribedCurveKey>& keys, float time);

// Replaces the constant's curves with the given ones, numbered streamed first,
// then dense, then constant, each part in the given order; the dense curves
// share one rate and begin at their earliest key. Arrays go to the allocator.
// False with the reason when a curve has no key, its times do not rise, or
// the dense rates differ or are not positive.
bool BuildClipCurves(kinemo::ClipMuscleConstant& muscle, const std::vector<DescribedClipCurve>& curves,
                     kinemo::memory::Allocator& allocator, std::string& error);

// The same into a clip, whose muscle constant it makes when it has none.
bool FillMuscleClipCurves(AnimationClip& clip, const std::vector<DescribedClipCurve>& curves, std::string& error);
