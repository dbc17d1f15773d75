// Value arrays: everything Kinemo reads or writes by identifier (controller
// parameters, animated transform channels and properties) lives in one typed
// array per kind of value, addressed through a value-array constant that gives
// each value its ID, its type and its slot. Also the per-value masks, the
// remapped copy and the exchange with skeleton poses.
#pragma once

#include <cstdint>
#include "Runtime/Animation/Kinemo/KinemoTransfer.h"
#include "Runtime/Animation/Kinemo/Xform.h"

namespace kinemo
{
struct Skeleton;
struct SkeletonPose;

// Value type codes (m_Type); other codes have no slot and are never stored.
enum ValueType : uint32_t
{
    kFloatValue = 1,
    kIntValue = 3,
    kBoolValue = 4,
    kPositionValue = 6,
    kQuaternionValue = 7,
    kScaleValue = 8,
    kTriggerValue = 9, // a bool that a consuming transition resets
    kNoValueSlot = 10, // the type of a default value constant
};

// The array of a value's kind: bools and triggers share the bool array.
enum ValueKind
{
    kBoolKind,
    kIntKind,
    kFloatKind,
    kPositionKind,
    kQuaternionKind,
    kScaleKind,
    kValueKindCount,
    kNoValueKind = kValueKindCount,
};

ValueKind KindOfValueType(uint32_t type);

struct ValueConstant
{
    uint32_t m_ID = 0;
    uint32_t m_TypeID = 0;
    uint32_t m_Type = kNoValueSlot;
    uint32_t m_Index = 0;

    static const char* GetTypeString() { return "ValueConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_TypeID, "m_TypeID");
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(m_Index, "m_Index");
    }
};

struct ValueArrayConstant
{
    OffsetArray<ValueConstant> m_ValueArray;

    static const char* GetTypeString() { return "ValueArrayConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ValueArray, "m_ValueArray");
    }
};

// Each array holds exactly the values of its kind, in slot order.
struct ValueArray
{
    OffsetArray<bool> m_BoolValues;
    OffsetArray<int32_t> m_IntValues;
    OffsetArray<float> m_FloatValues;
    OffsetArray<float4> m_PositionValues;
    OffsetArray<float4> m_QuaternionValues;
    OffsetArray<float4> m_ScaleValues;

    static const char* GetTypeString() { return "ValueArray"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_BoolValues, "m_BoolValues");
        transfer.Align();
        transfer.Transfer(m_IntValues, "m_IntValues");
        transfer.Transfer(m_FloatValues, "m_FloatValues");
        transfer.Transfer(m_PositionValues, "m_PositionValues");
        transfer.Transfer(m_QuaternionValues, "m_QuaternionValues");
        transfer.Transfer(m_ScaleValues, "m_ScaleValues");
    }
};

// Per slot of a value array, whether the value is set; masks have no bool part.
struct ValueArrayMask
{
    OffsetArray<bool> m_BoolValues;
    OffsetArray<bool> m_IntValues;
    OffsetArray<bool> m_FloatValues;
    OffsetArray<bool> m_PositionValues;
    OffsetArray<bool> m_QuaternionValues;
    OffsetArray<bool> m_ScaleValues;
};

// Per skeleton node, the slots of its position, rotation and scale in the
// position, quaternion and scale values (-1 when not animated).
struct NodeValueBinding
{
    int32_t position = -1;
    int32_t rotation = -1;
    int32_t scale = -1;
};

// count default value constants {0, 0, 10, 0}; null for 0.
ValueConstant* AllocateValueConstants(memory::Allocator& allocator, uint32_t count, uint32_t alignment);

// Entry i gets type types[i] and, as m_Index, the number of earlier entries of
// its kind; IDs stay 0 for the caller. types may be null for a count of 0.
ValueArrayConstant* CreateValueArrayConstant(const uint32_t* types, uint32_t count, memory::Allocator& allocator);
// A copy of the first count entries.
ValueArrayConstant* CopyValueArrayConstant(const ValueArrayConstant* source, uint32_t count, memory::Allocator& allocator);
void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& allocator);

// One slot per value of each kind: false, 0, 0.0, zero positions, identity
// rotations, unit scales.
ValueArray* CreateValueArray(const ValueArrayConstant* constant, memory::Allocator& allocator);
void DestroyValueArray(ValueArray* values, memory::Allocator& allocator);

ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant* constant, memory::Allocator& allocator);
void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& allocator);

// Every int, float, position, rotation and scale entry = value.
void SetValueMask(ValueArrayMask& mask, bool value);
// Per kind, the first min(source, destination) values.
void CopyValues(const ValueArray& source, ValueArray& destination);

// map[i]: the target value that source value i feeds, or -1; values of
// different types are left alone.
void CopyValueArrayRemapped(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                            const ValueArrayConstant& targetConstant, ValueArray& target, const int32_t* map);

// Local transforms of the nodes from firstNode on, each channel from its bound
// value or else from the default pose; nodes whose skip entry is not -1 keep
// their transform (skip may be null).
void ValuesToSkeletonPose(const Skeleton& skeleton, const SkeletonPose& defaultPose, const ValueArray& values,
                          const NodeValueBinding* binding, SkeletonPose& pose, const int32_t* skip, uint32_t firstNode);
void SkeletonPoseToValues(const Skeleton& skeleton, const SkeletonPose& pose, const NodeValueBinding* binding,
                          ValueArray& values);

// Index of the first value constant with the ID; -1 when none or without a constant.
inline int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id)
{
    if (constant == nullptr)
        return -1;
    const uint32_t count = constant->m_ValueArray.size;
    const ValueConstant* values = constant->m_ValueArray.begin();
    for (uint32_t i = 0; i < count; ++i)
        if (values[i].m_ID == id)
            return int32_t(i);
    return -1;
}
}
