// Merging the bindings of a controller's clips into one binding set.
#include "Runtime/Animation/AnimationSetBindings.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/GenericBindingCache.h"
#include "Runtime/Animation/Kinemo/ClipMuscleConstant.h"
#include "Runtime/Animation/Kinemo/PinNames.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
// Curve positions are kept in 16-bit maps.
const uint64_t kMaxClipCurves = 32767;

// A binding's state only ever rises. Once animated it stays so, whatever later clips hold.
enum BindingState
{
    kNotSeen = 0,
    kConstantSoFar = 2,
    kAnimated = 3,
};

// The values are meaningful only while the state is kConstantSoFar. Four floats are enough for the
// largest channel, a rotation. Slot stays -1 for a binding that gets no output value.
struct SetBindingInfo
{
    int32_t valueType = kinemo::kNoValueSlot;
    int32_t slot = -1;
    int32_t valueCount = -1;
    int32_t state = kNotSeen;
    float values[4] = {};
};

struct BindingOrder
{
    bool operator()(const GenericBinding& a, const GenericBinding& b) const { return GenericBindingLess(a, b); }
};
// Bindings that compare equal in different clips share one entry. Map nodes do not move, so the
// pointers to entries collected later stay valid.
typedef std::map<GenericBinding, SetBindingInfo, BindingOrder> MergeMap;

bool IsTransformChannel(const GenericBinding& binding) { return binding.classID == kClassTransform; }

// The number of consecutive curves a binding takes up in its clip. MergeClip, the curve limit and
// the index arrays all rest on the same counts.
int BindingValueCount(const GenericBinding& binding)
{
    return IsTransformChannel(binding) ? ChannelValueCount(binding.attribute) : 1;
}

// A null clip marks an input that was skipped. The entry keeps its place so that indices still
// match the caller's clip list.
struct ClipInput
{
    const AnimationClip* clip = nullptr;
    const kinemo::Clip* runtime = nullptr;
    const decltype(AnimationClipBindingConstant::genericBindings)* bindings = nullptr;
};

// The curve index array of a value type, or -1 for types without one.
int CurveIndicesOfValueType(int valueType)
{
    // Must stay the inverse of kCurveIndexValueTypes: that table decides how long each index array
    // is, and this switch decides which array is written.
    switch (valueType)
    {
    case kinemo::kPositionValue:
        return kinemo::kPositionCurveIndices;
    case kinemo::kQuaternionValue:
        return kinemo::kRotationCurveIndices;
    case kinemo::kScaleValue:
        return kinemo::kScaleCurveIndices;
    case kinemo::kFloatValue:
        return kinemo::kFloatCurveIndices;
    case kinemo::kIntValue:
        return kinemo::kIntCurveIndices;
    default:
        return -1;
    }
}

// The value type whose slots a curve index array maps.
const int kCurveIndexValueTypes[kinemo::kClipCurveIndexArrayCount] = {
    kinemo::kPositionValue, kinemo::kQuaternionValue, kinemo::kScaleValue, kinemo::kFloatValue, kinemo::kIntValue};

int TransformValueType(uint32_t channel)
{
    switch (channel)
    {
    case kScaleChannel:
        return kinemo::kScaleValue;
    case kRotationChannel:
        return kinemo::kQuaternionValue;
    case kPositionChannel:
        return kinemo::kPositionValue;
    default:
        // An unknown channel gets no slot and is left out of the transform bindings, though its
        // curve still counts towards positions in the clip.
        return kinemo::kNoValueSlot;
    }
}

// Walks the bindings in clip order, where the curves lie streamed first, then dense, then
// constant. With 4 streamed and 3 dense curves, a binding at position 7 or later is constant and
// reads from constant value position - 7.
void MergeClip(const ClipInput& input, MergeMap& merged)
{
    const uint32_t nonConstant =
        input.runtime != nullptr ? input.runtime->m_StreamedClip.curveCount + input.runtime->m_DenseClip.m_CurveCount : 0;
    const kinemo::OffsetArray<float> empty;
    const kinemo::OffsetArray<float>& constants = input.runtime != nullptr ? input.runtime->m_ConstantClip.data : empty;
    const float* constantValues = constants.begin();
    uint64_t position = 0;
    for (const GenericBinding& binding : *input.bindings)
    {
        const int count = BindingValueCount(binding);
        // Creates the entry on first sight, so each binding of a merged clip can be looked up
        // later without failing.
        SetBindingInfo& info = merged[binding];
        // Only transform channels can count as constant; other bindings are handled as animated
        // even if their curve lies in the constant part.
        if (!IsTransformChannel(binding) || position < nonConstant)
            info.state = kAnimated;
        else if (position - nonConstant + uint64_t(count) > constants.size)
            // The clip lacks the constant values it names: animated, nothing read.
            info.state = kAnimated;
        else
        {
            const float* values = constantValues + (position - nonConstant);
            if (info.state == kNotSeen)
            {
                // The first constant clip sets the reference value. A later clip with different
                // bytes turns the binding animated, while a clip lacking the binding has no
                // effect.
                std::memcpy(info.values, values, sizeof(float) * size_t(count));
                info.state = kConstantSoFar;
            }
            // Bytewise: +0 and -0 differ.
            else if (info.state == kConstantSoFar && std::memcmp(info.values, values, sizeof(float) * size_t(count)) != 0)
                info.state = kAnimated;
        }
        // Must advance for each binding, whichever branch was taken, or the later ones would read
        // another binding's constants.
        position += uint64_t(count);
    }
}
}

int ChannelValueCount(uint32_t channel)
{
    if (channel == kRotationChannel)
        return 4;
    if (channel == kPositionChannel || channel == kScaleChannel)
        return 3;
    return 1;
}

// A strict ordering, as std::map requires, in which two bindings that are not less than each other
// are the same entry. Transform bindings come first, grouped by channel and then path, and their
// other fields are ignored. The rest are compared on all fields used below.
bool GenericBindingLess(const GenericBinding& a, const GenericBinding& b)
{
    // Mapping the transform class to -1 puts it ahead of the other class IDs.
    const int classA = a.classID == kClassTransform ? -1 : int(a.classID);
    const int classB = b.classID == kClassTransform ? -1 : int(b.classID);
    if (classA == -1 && classB == -1)
    {
        if (a.attribute != b.attribute)
            return a.attribute < b.attribute;
        return a.path < b.path;
    }
    if (classA != classB)
        return classA < classB;
    if (a.isPPtrCurve != b.isPPtrCurve)
        return a.isPPtrCurve < b.isPPtrCurve;
    if (a.customType != b.customType)
        return a.customType < b.customType;
    if (a.path != b.path)
        return a.path < b.path;
    if (a.script.GetInstanceID() != b.script.GetInstanceID())
        return a.script.GetInstanceID() < b.script.GetInstanceID();
    return a.attribute < b.attribute;
}

kinemo::memory::Allocator& GetAnimationSetAllocator()
{
    // Created on first use and shared by all sets, so building and destroying a set go through the
    // same allocator.
    static kinemo::memory::KinemoAllocator s_Allocator(kMemAnimation);
    return s_Allocator;
}

// Merges the clips' bindings, gives each a slot among the values of its type, then records per
// clip which curve feeds which slot. The caller owns the result and releases it with
// DestroyAnimationSetBindings. The records point at data inside the clips, so the clips and their
// mapping tables must outlive the set.
AnimationSetBindings* BuildAnimationSetBindings(const kinemo::ControllerConstant* controller,
                                                const std::vector<AnimationClip*>& clips)
{
    if (controller == nullptr)
        return nullptr;
    kinemo::memory::Allocator& allocator = GetAnimationSetAllocator();
    const uint32_t clipCount = uint32_t(clips.size());
    kinemo::AnimationSet* animationSet = kinemo::CreateAnimationSet(*controller, clipCount, allocator);
    // An entry of the object-reference table is one reference, its first word the instance ID.
    animationSet->m_IntegerStride = int32_t(sizeof(PPtr<Object>));

    std::vector<ClipInput> inputs(clipCount);
    for (uint32_t i = 0; i < clipCount; ++i)
    {
        AnimationClip* clip = clips[i];
        kinemo::ClipMuscleConstant* muscle = clip != nullptr ? clip->MuscleClipIfPresent() : nullptr;
        // The clip's record is left as CreateAnimationSet made it, and the indices of the other
        // clips do not shift.
        if (muscle == nullptr)
            continue;
        const auto& bindings = clip->GetBindingConstant().genericBindings;
        uint64_t curves = 0;
        for (const GenericBinding& binding : bindings)
            curves += uint64_t(BindingValueCount(binding));
        // Curve positions are stored as int16_t with -1 for none. At the limit of 32767 curves the
        // highest position is 32766, which still fits. A clip over the limit is reported and
        // skipped while the others go on.
        if (curves > kMaxClipCurves)
        {
            ErrorString("Animation clip '" + std::string(clip->GetName()) + "' has " + std::to_string(curves) +
                        " curves; at most 32767 curves of a clip can be bound.");
            continue;
        }
        inputs[i] = ClipInput{clip, muscle->m_Clip.Get(), &bindings};
        kinemo::AnimationSetClip& record = animationSet->m_ClipArray[i];
        record.m_Clip = muscle;
        record.m_ClipID = i;
        record.m_IntegerTable = clip->GetBindingConstant().pptrCurveMapping.data();
        record.m_IntegerTableCount = uint32_t(clip->GetBindingConstant().pptrCurveMapping.size());
    }

    MergeMap merged;
    for (const ClipInput& input : inputs)
        if (input.clip != nullptr)
            MergeClip(input, merged);

    // Animated bindings first, then the constant ones, each group in merge order.
    std::vector<MergeMap::value_type*> ordered;
    // The order matters below: animated transforms must form a prefix of the binding list, because
    // only their count is stored.
    for (int state : {kAnimated, kConstantSoFar})
        for (auto& entry : merged)
            if (entry.second.state == state)
                ordered.push_back(&entry);

    int slotCounts[kinemo::kNoValueSlot + 1] = {};
    for (MergeMap::value_type* entry : ordered)
    {
        const GenericBinding& binding = entry->first;
        SetBindingInfo& info = entry->second;
        if (IsTransformChannel(binding))
        {
            info.valueType = TransformValueType(binding.attribute);
            info.valueCount = ChannelValueCount(binding.attribute);
        }
        else if (binding.isPPtrCurve != 0)
        {
            info.valueType = kinemo::kIntValue;
            info.valueCount = 1;
        }
        else if (IsMuscleBinding(binding))
        {
            // Muscles are the skeletal runtime's own, not bound to the scene.
            info.valueType = kinemo::kNoValueSlot;
            // A muscle gets no slot, but its one curve must still be counted when positions in the
            // clip are worked out.
            info.valueCount = 1;
        }
        else
        {
            info.valueType = kinemo::kFloatValue;
            info.valueCount = 1;
        }
        // Slots are numbered separately per value type: two positions and a rotation get position
        // slots 0 and 1 and rotation slot 0.
        if (info.valueType != kinemo::kNoValueSlot)
            info.slot = slotCounts[info.valueType]++;
    }

    AnimationSetBindings* set = new AnimationSetBindings();
    set->animationSet = animationSet;
    // Follows the same order as the slot numbering, so the index of an entry in floatBindings or
    // objectReferenceBindings equals its slot.
    for (MergeMap::value_type* entry : ordered)
    {
        const GenericBinding& binding = entry->first;
        const SetBindingInfo& info = entry->second;
        if (IsTransformChannel(binding))
        {
            if (info.valueType == kinemo::kNoValueSlot)
                continue;
            set->transformBindings.push_back(TransformChannelBinding{binding.path, binding.attribute});
            // Each animated transform moves the count to the current length, and the constant ones
            // that follow leave it there. Default values are stored only for those, 3 or 4 floats
            // each, in binding order.
            if (info.state == kAnimated)
                set->animatedTransformCount = uint32_t(set->transformBindings.size());
            else
                set->defaultValues.insert(set->defaultValues.end(), info.values, info.values + info.valueCount);
        }
        else if (info.valueType == kinemo::kIntValue)
            set->objectReferenceBindings.push_back(binding);
        else if (info.valueType == kinemo::kFloatValue)
            set->floatBindings.push_back(binding);
    }

    for (uint32_t i = 0; i < clipCount; ++i)
    {
        const ClipInput& input = inputs[i];
        if (input.clip == nullptr)
            continue;
        kinemo::AnimationSetClip& record = animationSet->m_ClipArray[i];
        for (int map = 0; map < kinemo::kClipCurveIndexArrayCount; ++map)
        {
            const uint32_t slots = uint32_t(slotCounts[kCurveIndexValueTypes[map]]);
            // One entry per slot of the whole set, not just of this clip; -1 means the clip has no
            // curve for that slot.
            int16_t* indices = kinemo::NewArrayInAllocator<int16_t>(allocator, slots, 2);
            for (uint32_t k = 0; k < slots; ++k)
                indices[k] = -1;
            record.m_CurveIndexArray[map] = indices;
        }
        uint32_t position = 0;
        uint32_t evaluated = 0;
        for (const GenericBinding& binding : *input.bindings)
        {
            // The lookup cannot miss, because MergeClip entered each binding of this clip.
            const SetBindingInfo& info = merged.at(binding);
            const int map = CurveIndicesOfValueType(info.valueType);
            // Stores only the binding's first curve; the others of a vector or rotation follow it
            // directly. The cast fits because of the curve limit checked above.
            if (map != -1)
                record.m_CurveIndexArray[map][size_t(info.slot)] = int16_t(position);
            position += uint32_t(info.valueCount);
            // Ends just past the last animated binding, so trailing constants are left out. An
            // animated rotation at 0 to 3 followed by a constant position at 4 to 6 gives 4.
            if (info.state == kAnimated)
                evaluated = position;
        }
        int32_t lastHumanCurve = -1;
        const kinemo::ClipMuscleConstant& muscle = *record.m_Clip;
        for (uint32_t k = 0; k < muscle.m_IndexArray.size; ++k)
            lastHumanCurve = std::max(lastHumanCurve, muscle.m_IndexArray[k]);
        // Muscle curves named in the clip's index array must be covered too. If evaluated is 4 and
        // the highest such curve is 9, the count is max(4, 10) = 10. With none, lastHumanCurve is
        // -1 and adds nothing.
        record.m_BoundCurveCount = std::max(evaluated, uint32_t(lastHumanCurve + 1));
    }

    // The output values: floats, object references, then transform channels.
    std::vector<uint32_t> types;
    // Runs parallel to types: both must be filled in the same order, as the IDs are copied over by
    // index once the constant exists.
    std::vector<uint32_t> ids;
    for (const GenericBinding& binding : set->floatBindings)
    {
        types.push_back(kinemo::kFloatValue);
        ids.push_back(binding.attribute);
    }
    for (const GenericBinding& binding : set->objectReferenceBindings)
    {
        types.push_back(kinemo::kIntValue);
        ids.push_back(binding.attribute);
    }
    for (const TransformChannelBinding& transform : set->transformBindings)
    {
        types.push_back(uint32_t(TransformValueType(transform.channel)));
        // Transform values are identified by path, which the layer masks match against. Several
        // channels of one transform therefore share an ID, and the type tells them apart.
        ids.push_back(transform.path);
    }
    kinemo::ValueArrayConstant* constant = kinemo::CreateValueArrayConstant(types.data(), uint32_t(types.size()), allocator);
    for (uint32_t k = 0; k < constant->m_ValueArray.size; ++k)
        constant->m_ValueArray[k].m_ID = ids[k];
    animationSet->m_OutputValues = constant;

    for (uint32_t l = 0; l < controller->m_LayerArray.size; ++l)
    {
        const kinemo::SkeletonMask* skeletonMask = controller->m_LayerArray[l]->m_SkeletonMask.Get();
        // An absent or empty skeleton mask restricts nothing, so all values of that layer are
        // enabled.
        const bool masked = skeletonMask != nullptr && !skeletonMask->m_Data.empty();
        kinemo::ValueArrayMask* mask = kinemo::CreateValueArrayMask(constant, allocator);
        for (const kinemo::ValueConstant& entry : constant->m_ValueArray)
        {
            // Float values are enabled even under a mask. A transform channel needs an element
            // with its path hash and a weight above 0; an element of weight 0 does not enable it.
            bool enabled = !masked || entry.m_Type == kinemo::kFloatValue;
            if (masked)
                for (const kinemo::SkeletonMaskElement& element : skeletonMask->m_Data)
                    enabled = enabled || (element.m_Weight > 0.0f && element.m_PathHash == entry.m_ID);
            // m_Index counts within one value type, so the matching group must be chosen first.
            // Scale can be the fallback because only these five types were added to the list.
            kinemo::OffsetArray<bool>* group = entry.m_Type == kinemo::kFloatValue        ? &mask->m_FloatValues
                                               : entry.m_Type == kinemo::kIntValue        ? &mask->m_IntValues
                                               : entry.m_Type == kinemo::kPositionValue   ? &mask->m_PositionValues
                                               : entry.m_Type == kinemo::kQuaternionValue ? &mask->m_QuaternionValues
                                                                                          : &mask->m_ScaleValues;
            (*group)[entry.m_Index] = enabled;
        }
        animationSet->m_LayerMaskArray[l] = mask;
    }

    // Float bindings on the Animator class whose attribute matches a controller value drive that
    // parameter. The map stores the index of the float binding.
    for (size_t j = 0; j < set->floatBindings.size(); ++j)
    {
        const GenericBinding& binding = set->floatBindings[j];
        if (binding.classID != kClassAnimator)
            continue;
        const int32_t parameter = kinemo::FindValueIndex(controller->m_Values.Get(), binding.attribute);
        // The lookup gives -1 when the controller has no such value, and the second test keeps the
        // write inside the parameter map.
        if (parameter != -1 && uint32_t(parameter) < animationSet->m_ParameterCount)
            animationSet->m_ParameterMap[parameter] = int32_t(j);
    }

    const int32_t gravity = kinemo::FindValueIndex(constant, kinemo::PinNameID(kinemo::kGravityWeightPin));
    // FindValueIndex gives a position in the whole value list, while the set stores the index
    // within the value's own type.
    if (gravity != -1)
        animationSet->m_GravityWeightIndex = int32_t(constant->m_ValueArray[uint32_t(gravity)].m_Index);
    return set;
}

// Accepts null. The animation set came from the shared allocator and has to go back to it before
// the object holding its pointer is deleted.
void DestroyAnimationSetBindings(AnimationSetBindings* set)
{
    if (set == nullptr)
        return;
    kinemo::DestroyAnimationSet(set->animationSet, GetAnimationSetAllocator());
    delete set;
}
