// The skeletal runtime's records that binding a controller's clips to a scene
// needs: value arrays and their per-layer masks, the controller constant's
// layers and parameters, the controller's binding record with its per-clip
// curve maps, and the avatar's skeleton and poses.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/Animation/Kinemo/ClipMuscleConstant.h"
#include "Runtime/Core/Memory/LabelAllocator.h"

namespace kinemo
{
template<class T>
using RuntimeArray = std::vector<T, LabelAllocator<T, kMemAnimation>>;

enum ValueType
{
    kFloatValue = 1,
    kObjectReferenceValue = 3,
    kBoolValue = 4,
    kPositionValue = 6,
    kRotationValue = 7,
    kScaleValue = 8,
    kTriggerValue = 9,
    kNoValueSlot = 10,
};

// The values of one evaluation, each value type in its own array at the slots
// the constant gives (object references as instance IDs).
struct ValueArray
{
    RuntimeArray<float> floatValues;
    RuntimeArray<int32_t> intValues;
    RuntimeArray<uint8_t> boolValues;
    RuntimeArray<float4> positionValues;
    RuntimeArray<float4> rotationValues;
    RuntimeArray<float4> scaleValues;
};

// One byte per value, grouped like the value array.
struct ValueArrayMask
{
    RuntimeArray<uint8_t> floatValues;
    RuntimeArray<uint8_t> intValues;
    RuntimeArray<uint8_t> positionValues;
    RuntimeArray<uint8_t> rotationValues;
    RuntimeArray<uint8_t> scaleValues;
};

// A constant of n entries, each preset to a float at its own position.
struct OwnedValueArrayConstant
{
    RuntimeArray<ValueConstant> entries;
    ValueArrayConstant constant;

    explicit OwnedValueArrayConstant(uint32_t count);
    OwnedValueArrayConstant(const OwnedValueArrayConstant&) = delete;
    OwnedValueArrayConstant& operator=(const OwnedValueArrayConstant&) = delete;
};

void CreateValueArray(const ValueArrayConstant& constant, ValueArray& out);
void CreateValueArrayMask(const ValueArrayConstant& constant, ValueArrayMask& out);
// The entry with that ID, -1 when absent.
int FindValueIndex(const ValueArrayConstant& constant, uint32_t id);

struct SkeletonMaskElement
{
    uint32_t m_PathHash = 0;
    float m_Weight = 0.0f;
};

struct LayerConstant
{
    uint32_t m_StateMachineIndex = 0;
    uint32_t m_StateMachineMotionSetIndex = 0;
    uint32_t m_Binding = 0; // the layer's name hash
    bool m_IKPass = false;
    RuntimeArray<SkeletonMaskElement> m_SkeletonMask;
};

// What of a controller the binding of its clips reads: its layers and its parameters.
struct ControllerConstant
{
    RuntimeArray<LayerConstant> m_LayerArray;
    ValueArrayConstant m_Values;
    ValueArray m_DefaultValues;
};

struct ClipBindings
{
    enum Map
    {
        kPositions,
        kRotations,
        kScales,
        kFloats,
        kObjectReferences,
        kMapCount,
    };

    ClipMuscleConstant* m_Clip = nullptr;
    int32_t m_ClipIndex = -1;
    uint32_t m_CurvesToEvaluate = 0;
    // Per merged slot of each value type: the clip's curve position, -1 when it lacks it.
    RuntimeArray<int16_t> m_Maps[kMapCount];
    const decltype(AnimationClipBindingConstant::pptrCurveMapping)* m_ObjectTable = nullptr;
};

struct ControllerBindings
{
    uint32_t m_RuntimeCount = 0;
    uint32_t m_LayerCount = 0;
    uint32_t m_ClipCount = 0;
    RuntimeArray<ClipBindings> m_ClipBindings;
    uint32_t m_ParameterCount = 0;
    RuntimeArray<uint32_t> m_ParameterToFloat; // -1 when the parameter has no curve
    OwnedValueArrayConstant* m_Values = nullptr;
    RuntimeArray<ValueArrayMask*> m_LayerMasks;
    int32_t m_GravityWeightIndex = -1;
    int32_t m_Further = 0;
};

ControllerBindings* CreateControllerBindings(const ControllerConstant& controller, uint32_t clipCount);
void DestroyControllerBindings(ControllerBindings* bindings);

struct Skeleton
{
    RuntimeArray<int32_t> m_Parents; // -1 for the root
    RuntimeArray<uint32_t> m_IDs;    // CRC-32 path hash per node

    uint32_t NodeCount() const { return uint32_t(m_IDs.size()); }
};

// Index of the first node with the ID, -1 when none.
int SkeletonFindNode(const Skeleton* skeleton, uint32_t id);

struct SkeletonPose
{
    RuntimeArray<xform> m_X;
};

// What of an avatar the scene binding reads.
struct AvatarConstant
{
    Skeleton* m_AvatarSkeleton = nullptr;
    SkeletonPose* m_AvatarSkeletonPose = nullptr;
    RuntimeArray<uint32_t> m_SkeletonNameIDArray;
    RuntimeArray<int32_t> m_HumanSkeletonIndexArray;
    int32_t m_RootMotionBoneIndex = -1;
};
}
