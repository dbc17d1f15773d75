// Value-array constants, value arrays, masks, copies and the exchange with poses.
#include "Runtime/Animation/Kinemo/ValueArray.h"

#include <cstring>
#include "Runtime/Animation/Kinemo/Skeleton.h"

namespace kinemo
{
namespace
{
// Element totals per storage kind, used to size the arrays of both value arrays and masks.
struct KindCounts
{
    uint32_t count[kValueKindCount] = {};
};

KindCounts CountKinds(const ValueArrayConstant* constant)
{
    KindCounts counts;
    // A null constant yields zero counts, which makes the create functions return objects whose
    // arrays are all empty.
    if (constant == nullptr)
        return counts;
    for (const ValueConstant& value : constant->m_ValueArray)
    {
        // Types without a kind get no storage. This test must match the one that hands out m_Index
        // in CreateValueArrayConstant, or indices and array sizes would disagree.
        const ValueKind kind = KindOfValueType(value.m_Type);
        if (kind != kNoValueKind)
            ++counts.count[kind];
    }
    return counts;
}

// Fills in an array header and gives it its own block, with each element constructed as a copy of
// initial. The block must go back to the same allocator through ReleaseArray.
template<class T>
void AllocateArray(OffsetArray<T>& array, uint32_t count, uint32_t alignment, const T& initial, memory::Allocator& allocator)
{
    array.size = count;
    // Set before the early return, because ReleaseArray relies on null to tell that an empty array
    // has no block.
    array.data.Set(nullptr);
    if (count == 0)
        return;
    T* elements = static_cast<T*>(allocator.Allocate(CheckedArrayBytes(count, sizeof(T)), alignment));
    for (uint32_t i = 0; i < count; ++i)
        new (elements + i) T(initial);
    array.data.Set(elements);
}

// Frees the block without running element destructors, so T must not need one. The header keeps
// its old size and pointer, so its owner has to be freed or refilled afterwards.
template<class T>
void ReleaseArray(OffsetArray<T>& array, memory::Allocator& allocator)
{
    if (!array.data.IsNull())
        allocator.Deallocate(array.data.Get());
}

// Copies the common prefix as raw bytes, so T must be trivially copyable and the two blocks must
// not overlap. With 3 source and 5 destination elements, the first 3 are overwritten and the last
// 2 keep their values.
template<class T>
void CopyShorter(const OffsetArray<T>& source, OffsetArray<T>& destination)
{
    const uint32_t count = source.size < destination.size ? source.size : destination.size;
    // An empty array may have a null pointer, which memcpy must not receive even for zero bytes.
    if (count != 0)
        std::memcpy(static_cast<void*>(destination.begin()), source.begin(), sizeof(T) * count);
}

// Does nothing when either index is past its array, so the target slot keeps its value.
template<class T>
void CopySlot(const OffsetArray<T>& source, uint32_t from, OffsetArray<T>& target, uint32_t to)
{
    if (from < source.size && to < target.size)
        target[to] = source[from];
}
}

// Maps a value's type to the array that stores it. Bools and triggers share a kind, so they are
// numbered together in one bool array.
ValueKind KindOfValueType(uint32_t type)
{
    switch (type)
    {
    case kFloatValue:
        return kFloatKind;
    case kIntValue:
        return kIntKind;
    case kBoolValue:
    case kTriggerValue:
        return kBoolKind;
    case kPositionValue:
        return kPositionKind;
    case kQuaternionValue:
        return kQuaternionKind;
    case kScaleValue:
        return kScaleKind;
    default:
        return kNoValueKind;
    }
}

ValueConstant* AllocateValueConstants(memory::Allocator& allocator, uint32_t count, uint32_t alignment)
{
    return NewArrayInAllocator<ValueConstant>(allocator, count, alignment);
}

// Builds the layout from types alone: m_Index is a value's rank among the earlier values of its
// kind, not its position in the list. For the types float, bool, trigger, float the indices are 0,
// 0, 1, 1.
ValueArrayConstant* CreateValueArrayConstant(const uint32_t* types, uint32_t count, memory::Allocator& allocator)
{
    ValueArrayConstant* constant = NewInAllocator<ValueArrayConstant>(allocator, 4);
    ValueConstant* values = AllocateValueConstants(allocator, count, 4);
    uint32_t next[kValueKindCount] = {};
    for (uint32_t i = 0; i < count; ++i)
    {
        values[i].m_Type = types[i];
        const ValueKind kind = KindOfValueType(types[i]);
        // A type without a kind still takes a place in the list but uses up no index, so the
        // numbering within each kind has no gaps.
        if (kind != kNoValueKind)
            values[i].m_Index = next[kind]++;
    }
    constant->m_ValueArray.size = count;
    constant->m_ValueArray.data.Set(values);
    return constant;
}

// Copies the first count values, so source must be non-null and hold at least that many. The
// indices are kept as they are; since they are handed out in list order, a prefix of a layout
// built above still numbers each kind from 0 without gaps.
ValueArrayConstant* CopyValueArrayConstant(const ValueArrayConstant* source, uint32_t count, memory::Allocator& allocator)
{
    ValueArrayConstant* constant = NewInAllocator<ValueArrayConstant>(allocator, 4);
    ValueConstant* values = AllocateValueConstants(allocator, count, 4);
    for (uint32_t i = 0; i < count; ++i)
        values[i] = source->m_ValueArray[i];
    constant->m_ValueArray.size = count;
    constant->m_ValueArray.data.Set(values);
    return constant;
}

void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    // The values go first, because their pointer is stored in the constant freed next.
    ReleaseArray(constant->m_ValueArray, allocator);
    allocator.Deallocate(constant);
}

// Makes one array per kind, sized by the constant, so that each m_Index in it has a slot. The
// caller owns the result and returns it through DestroyValueArray with the same allocator.
ValueArray* CreateValueArray(const ValueArrayConstant* constant, memory::Allocator& allocator)
{
    ValueArray* values = NewInAllocator<ValueArray>(allocator, 4);
    const KindCounts counts = CountKinds(constant);
    AllocateArray(values->m_BoolValues, counts.count[kBoolKind], 1, false, allocator);
    AllocateArray(values->m_IntValues, counts.count[kIntKind], 4, int32_t(0), allocator);
    AllocateArray(values->m_FloatValues, counts.count[kFloatKind], 4, 0.0f, allocator);
    AllocateArray(values->m_PositionValues, counts.count[kPositionKind], 16, float4{0.0f, 0.0f, 0.0f, 0.0f}, allocator);
    // Rotations start as the identity quaternion and scales below as 1, so a slot nobody has
    // written still gives a neutral transform. The float4 arrays are aligned to 16 bytes.
    AllocateArray(values->m_QuaternionValues, counts.count[kQuaternionKind], 16, float4{0.0f, 0.0f, 0.0f, 1.0f}, allocator);
    AllocateArray(values->m_ScaleValues, counts.count[kScaleKind], 16, float4{1.0f, 1.0f, 1.0f, 1.0f}, allocator);
    return values;
}

void DestroyValueArray(ValueArray* values, memory::Allocator& allocator)
{
    if (values == nullptr)
        return;
    ReleaseArray(values->m_BoolValues, allocator);
    ReleaseArray(values->m_IntValues, allocator);
    ReleaseArray(values->m_FloatValues, allocator);
    ReleaseArray(values->m_PositionValues, allocator);
    ReleaseArray(values->m_QuaternionValues, allocator);
    ReleaseArray(values->m_ScaleValues, allocator);
    allocator.Deallocate(values);
}

// Holds one flag per value, indexed by the same m_Index as the value array. Bools and triggers
// have no flags here.
ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant* constant, memory::Allocator& allocator)
{
    ValueArrayMask* mask = NewInAllocator<ValueArrayMask>(allocator, 4);
    const KindCounts counts = CountKinds(constant);
    AllocateArray(mask->m_IntValues, counts.count[kIntKind], 1, false, allocator);
    AllocateArray(mask->m_FloatValues, counts.count[kFloatKind], 1, false, allocator);
    AllocateArray(mask->m_PositionValues, counts.count[kPositionKind], 1, false, allocator);
    AllocateArray(mask->m_QuaternionValues, counts.count[kQuaternionKind], 1, false, allocator);
    AllocateArray(mask->m_ScaleValues, counts.count[kScaleKind], 1, false, allocator);
    SetValueMask(*mask, false);
    return mask;
}

void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& allocator)
{
    if (mask == nullptr)
        return;
    ReleaseArray(mask->m_IntValues, allocator);
    ReleaseArray(mask->m_FloatValues, allocator);
    ReleaseArray(mask->m_PositionValues, allocator);
    ReleaseArray(mask->m_QuaternionValues, allocator);
    ReleaseArray(mask->m_ScaleValues, allocator);
    allocator.Deallocate(mask);
}

// Sets the flags of all five kinds. A kind added to the mask must be listed here as well as in its
// create and destroy functions.
void SetValueMask(ValueArrayMask& mask, bool value)
{
    for (OffsetArray<bool>* array :
         {&mask.m_IntValues, &mask.m_FloatValues, &mask.m_PositionValues, &mask.m_QuaternionValues, &mask.m_ScaleValues})
        for (bool& entry : *array)
            entry = value;
}

// Copies slot by slot within each kind and looks at no constants, so both arrays should share a
// layout, at least for their common prefix. For differing layouts use CopyValueArrayRemapped.
void CopyValues(const ValueArray& source, ValueArray& destination)
{
    CopyShorter(source.m_BoolValues, destination.m_BoolValues);
    CopyShorter(source.m_IntValues, destination.m_IntValues);
    CopyShorter(source.m_FloatValues, destination.m_FloatValues);
    CopyShorter(source.m_PositionValues, destination.m_PositionValues);
    CopyShorter(source.m_QuaternionValues, destination.m_QuaternionValues);
    CopyShorter(source.m_ScaleValues, destination.m_ScaleValues);
}

// The map needs an entry for each source value, giving its position in the target's list, or a
// negative number to drop it. With the map {2, -1}, source value 0 goes to target value 2 and
// source value 1 is skipped. Target values that nothing maps to stay unchanged.
void CopyValueArrayRemapped(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                            const ValueArrayConstant& targetConstant, ValueArray& target, const int32_t* map)
{
    for (uint32_t i = 0; i < sourceConstant.m_ValueArray.size; ++i)
    {
        const int32_t j = map[i];
        if (j < 0 || uint32_t(j) >= targetConstant.m_ValueArray.size)
            continue;
        const ValueConstant& from = sourceConstant.m_ValueArray[i];
        const ValueConstant& to = targetConstant.m_ValueArray[uint32_t(j)];
        // Types are compared, not kinds, so a trigger is not copied into a bool although both live
        // in the bool array.
        if (from.m_Type != to.m_Type)
            continue;
        // The map gives list positions; the slots come from each side's own m_Index, which may
        // differ.
        switch (KindOfValueType(from.m_Type))
        {
        case kBoolKind:
            CopySlot(source.m_BoolValues, from.m_Index, target.m_BoolValues, to.m_Index);
            break;
        case kIntKind:
            CopySlot(source.m_IntValues, from.m_Index, target.m_IntValues, to.m_Index);
            break;
        case kFloatKind:
            CopySlot(source.m_FloatValues, from.m_Index, target.m_FloatValues, to.m_Index);
            break;
        case kPositionKind:
            CopySlot(source.m_PositionValues, from.m_Index, target.m_PositionValues, to.m_Index);
            break;
        case kQuaternionKind:
            CopySlot(source.m_QuaternionValues, from.m_Index, target.m_QuaternionValues, to.m_Index);
            break;
        case kScaleKind:
            CopySlot(source.m_ScaleValues, from.m_Index, target.m_ScaleValues, to.m_Index);
            break;
        default:
            break;
        }
    }
}

// Writes nodes from firstNode to the end of the skeleton, while earlier nodes keep their pose. The
// binding, skip list and both poses are indexed by the node's full index, not relative to
// firstNode.
void ValuesToSkeletonPose(const Skeleton& skeleton, const SkeletonPose& defaultPose, const ValueArray& values,
                          const NodeValueBinding* binding, SkeletonPose& pose, const int32_t* skip, uint32_t firstNode)
{
    for (uint32_t n = firstNode; n < skeleton.m_Count; ++n)
    {
        // Only -1 lets a node be written; with another entry it keeps what the pose already holds.
        if (skip != nullptr && skip[n] != -1)
            continue;
        const xform& fallback = defaultPose.m_X[n];
        xform& x = pose.m_X[n];
        // Each component falls back on its own, so a node with only a bound rotation takes
        // position and scale from the default pose. Indices other than -1 are used directly and
        // must fit the value array.
        x.t = binding[n].position != -1 ? values.m_PositionValues[uint32_t(binding[n].position)] : fallback.t;
        x.q = binding[n].rotation != -1 ? values.m_QuaternionValues[uint32_t(binding[n].rotation)] : fallback.q;
        x.s = binding[n].scale != -1 ? values.m_ScaleValues[uint32_t(binding[n].scale)] : fallback.s;
    }
}

// The reverse exchange, for all nodes from 0. Unbound components are dropped, and slots no node is
// bound to keep their values. If two nodes share a slot, the higher node index wins.
void SkeletonPoseToValues(const Skeleton& skeleton, const SkeletonPose& pose, const NodeValueBinding* binding, ValueArray& values)
{
    for (uint32_t n = 0; n < skeleton.m_Count; ++n)
    {
        const xform& x = pose.m_X[n];
        if (binding[n].position != -1)
            values.m_PositionValues[uint32_t(binding[n].position)] = x.t;
        if (binding[n].rotation != -1)
            values.m_QuaternionValues[uint32_t(binding[n].rotation)] = x.q;
        if (binding[n].scale != -1)
            values.m_ScaleValues[uint32_t(binding[n].scale)] = x.s;
    }
}
}
