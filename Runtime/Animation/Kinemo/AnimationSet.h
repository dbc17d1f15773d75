// The animation set: a controller's clip list with the value bindings of each
// clip, the map from controller parameters to animated values, the layout of
// the values the clips produce, per-layer value masks, and the blended-clip
// capacity that sizes every per-clip record of an evaluation.
#pragma once

#include <cstdint>
#include <limits>
#include "Runtime/Animation/Kinemo/ClipMuscleConstant.h"
#include "Runtime/Animation/Kinemo/KinemoAllocators.h"

namespace kinemo
{
struct ControllerConstant;
struct ValueArrayConstant;
struct ValueArrayMask;

enum ClipCurveIndexArray
{
    kPositionCurveIndices,
    kRotationCurveIndices,
    kScaleCurveIndices,
    kFloatCurveIndices,
    kIntCurveIndices,
    kClipCurveIndexArrayCount,
};

// One clip of the set. Per animated value of each kind, the clip's first curve
// for it, or -1 when the clip does not animate it.
struct AnimationSetClip
{
    const ClipMuscleConstant* m_Clip = nullptr; // null for an empty entry
    uint32_t m_ClipID = 0xFFFFFFFFu;
    uint32_t m_BoundCurveCount = 0;
    int16_t* m_CurveIndexArray[kClipCurveIndexArrayCount] = {};
    // Borrowed from the clip: entries the set's integer stride apart, the first
    // 32-bit word of each the integer value.
    const void* m_IntegerTable = nullptr;
    uint32_t m_IntegerTableCount = 0; // entries; an index past them reads as the default
};

struct AnimationSet
{
    uint32_t m_BlendedClipCapacity = 2; // two states times the most clips one tree blends
    uint32_t m_LayerCount = 0;
    uint32_t m_ClipCount = 0;
    AnimationSetClip* m_ClipArray = nullptr;
    uint32_t m_ParameterCount = 0;
    int32_t* m_ParameterMap = nullptr; // per controller parameter, its animated value or -1
    ValueArrayConstant* m_OutputValues = nullptr;
    ValueArrayMask** m_LayerMaskArray = nullptr; // the values each layer may write
    int32_t m_GravityWeightIndex = -1;           // float value carrying the gravity weight
    int32_t m_IntegerStride = -1;
};

// An empty set for clipCount clips of the controller, its capacity counted over
// the blend trees of the state machines its layers use.
AnimationSet* CreateAnimationSet(const ControllerConstant& controller, uint32_t clipCount, memory::Allocator& allocator);
// Also the layer masks, curve index arrays, parameter map and output values,
// which belong to the set.
void DestroyAnimationSet(AnimationSet* set, memory::Allocator& allocator);

// The streamed plus dense plus constant curves of the clip (0 without one).
uint32_t GetClipCurveCount(const ClipMuscleConstant& clip);

// One clip's sampling state: per streamed curve the key it is in (time and
// the four cubic coefficients), the last time sampled and where the stream's
// next frame starts.
struct ClipMemory
{
    float* m_KeyCache = nullptr; // five floats per streamed curve
    uint32_t m_KeyCacheCount = 0;
    float m_LastTime = -std::numeric_limits<float>::infinity();
    uint32_t m_ReadPosition = 0; // in words
    uint32_t m_ConstantCurveCount = 0;
};

// The buffer every clip of a set is sampled into.
struct ClipOutput
{
    float* m_Values = nullptr;
};

struct AnimationSetMemory
{
    uint32_t m_ClipCount = 0;
    ClipMemory** m_ClipMemory = nullptr; // per clip entry, null for an empty one
    ClipOutput* m_ClipOutput = nullptr;
};

// curveCount: the clip's curves as its set binds them.
ClipMemory* CreateClipMemory(const Clip* clip, uint32_t curveCount, memory::Allocator& allocator);
void DestroyClipMemory(ClipMemory* memory, memory::Allocator& allocator);
ClipOutput* CreateClipOutput(uint32_t curveCount, memory::Allocator& allocator);
void DestroyClipOutput(ClipOutput* output, memory::Allocator& allocator);
// One clip memory per entry with a clip, its curve count the entry's bound
// count when useBoundCurveCount, else the clip's own.
AnimationSetMemory* CreateAnimationSetMemory(const AnimationSet& set, bool useBoundCurveCount, memory::Allocator& allocator);
void DestroyAnimationSetMemory(AnimationSetMemory* memory, memory::Allocator& allocator);

// The seconds a clip of the set plays (0 without a clip at that index).
inline float GetAnimationSetClipLength(const AnimationSet* set, uint32_t index)
{
    if (set == nullptr || index >= set->m_ClipCount || set->m_ClipArray[index].m_Clip == nullptr)
        return 0.0f;
    const ClipMuscleConstant& clip = *set->m_ClipArray[index].m_Clip;
    return clip.m_StopTime - clip.m_StartTime;
}
}
