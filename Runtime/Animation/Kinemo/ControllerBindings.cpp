// The skeletal runtime's value arrays, masks, controller binding records and
// skeleton lookups.
#include "Runtime/Animation/Kinemo/ControllerBindings.h"

namespace kinemo
{
namespace
{
// Slot counts per value type: one past the largest slot of each.
struct SlotCounts
{
    uint32_t floats = 0, ints = 0, bools = 0, positions = 0, rotations = 0, scales = 0;
};

// The result is the highest slot in use plus one, not the number of entries, so gaps are counted:
// two float entries at slots 0 and 4 give floats = 5. CreateValueArray and CreateValueArrayMask
// both size their arrays from it, which keeps a mask as long as the values it covers.
SlotCounts CountSlots(const ValueArrayConstant& constant)
{
    SlotCounts counts;
    for (uint32_t i = 0; i < constant.m_ValueArray.size; ++i)
    {
        const ValueConstant& value = constant.m_ValueArray[i];
        const uint32_t needed = value.m_Index + 1;
        uint32_t* count = nullptr;
        switch (value.m_Type)
        {
        case kFloatValue:
            count = &counts.floats;
            break;
        case kObjectReferenceValue:
            count = &counts.ints;
            break;
        // Triggers take their slots from the same array as bools: a bool at slot 0 and a trigger
        // at slot 1 give bools = 2.
        case kBoolValue:
        case kTriggerValue:
            count = &counts.bools;
            break;
        case kPositionValue:
            count = &counts.positions;
            break;
        case kRotationValue:
            count = &counts.rotations;
            break;
        case kScaleValue:
            count = &counts.scales;
            break;
        // A type with no array of its own, such as kNoValueSlot, leaves count null and claims no
        // slot.
        default:
            break;
        }
        if (count != nullptr && needed > *count)
            *count = needed;
    }
    return counts;
}
}

// The constant points into the storage of entries, so entries must not be resized after this.
OwnedValueArrayConstant::OwnedValueArrayConstant(uint32_t count)
    : entries(count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        entries[i].m_Type = kFloatValue;
        entries[i].m_Index = i;
    }
    constant.m_ValueArray.data = entries.data();
    constant.m_ValueArray.size = count;
}

void CreateValueArray(const ValueArrayConstant& constant, ValueArray& out)
{
    const SlotCounts counts = CountSlots(constant);
    out.floatValues.assign(counts.floats, 0.0f);
    out.intValues.assign(counts.ints, 0);
    out.boolValues.assign(counts.bools, 0);
    out.positionValues.assign(counts.positions, float4());
    // Rotations start as the identity quaternion, with w last, and scales as one, so a slot nobody
    // writes leaves a transform unrotated and unscaled.
    out.rotationValues.assign(counts.rotations, float4{0.0f, 0.0f, 0.0f, 1.0f});
    out.scaleValues.assign(counts.scales, float4{1.0f, 1.0f, 1.0f, 0.0f});
}

void CreateValueArrayMask(const ValueArrayConstant& constant, ValueArrayMask& out)
{
    // The mask has no bool array, so the bool count is not used here. Every byte starts at 0.
    const SlotCounts counts = CountSlots(constant);
    out.floatValues.assign(counts.floats, 0);
    out.intValues.assign(counts.ints, 0);
    out.positionValues.assign(counts.positions, 0);
    out.rotationValues.assign(counts.rotations, 0);
    out.scaleValues.assign(counts.scales, 0);
}

// Returns the position of the entry, not its slot; the value itself is at the entry's m_Index in
// the array of its type. With duplicate IDs the first entry wins.
int FindValueIndex(const ValueArrayConstant& constant, uint32_t id)
{
    for (uint32_t i = 0; i < constant.m_ValueArray.size; ++i)
        if (constant.m_ValueArray[i].m_ID == id)
            return int(i);
    return -1;
}

ControllerBindings* CreateControllerBindings(const ControllerConstant& controller, uint32_t clipCount)
{
    // The caller owns the result and releases it with DestroyControllerBindings. m_Values stays
    // null and m_LayerMasks empty until the binding fills them.
    ControllerBindings* bindings = new ControllerBindings();
    bindings->m_LayerCount = uint32_t(controller.m_LayerArray.size());
    bindings->m_ClipCount = clipCount;
    bindings->m_ClipBindings.resize(clipCount);
    bindings->m_ParameterCount = controller.m_Values.m_ValueArray.size;
    bindings->m_ParameterToFloat.assign(bindings->m_ParameterCount, uint32_t(-1));
    return bindings;
}

void DestroyControllerBindings(ControllerBindings* bindings)
{
    if (bindings == nullptr)
        return;
    // The masks and m_Values are held by raw pointer and belong to the bindings, so they go first.
    // The clips that m_ClipBindings points to are not freed.
    for (ValueArrayMask* mask : bindings->m_LayerMasks)
        delete mask;
    delete bindings->m_Values;
    delete bindings;
}

int SkeletonFindNode(const Skeleton* skeleton, uint32_t id)
{
    if (skeleton == nullptr)
        return -1;
    for (uint32_t i = 0; i < skeleton->NodeCount(); ++i)
        if (skeleton->m_IDs[i] == id)
            return int(i);
    return -1;
}
}
