// Merging the bindings of a controller's clips into one binding set.
#include "Runtime/Animation/AnimationSetBindings.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/GenericBindingCache.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
// Curve positions are kept in 16-bit maps.
const uint64_t kMaxClipCurves = 32767;

enum BindingState
{
    kNotSeen = 0,
    kConstantSoFar = 2,
    kAnimated = 3,
};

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
typedef std::map<GenericBinding, SetBindingInfo, BindingOrder> MergeMap;

bool IsTransformChannel(const GenericBinding& binding) { return binding.classID == kClassTransform; }

int BindingValueCount(const GenericBinding& binding)
{
    return IsTransformChannel(binding) ? ChannelValueCount(binding.attribute) : 1;
}

struct ClipInput
{
    const AnimationClip* clip = nullptr;
    const kinemo::Clip* runtime = nullptr;
    const decltype(AnimationClipBindingConstant::genericBindings)* bindings = nullptr;
};

// The map of a value type, or -1 for types without one.
int MapOfValueType(int valueType)
{
    switch (valueType)
    {
    case kinemo::kPositionValue:
        return kinemo::ClipBindings::kPositions;
    case kinemo::kRotationValue:
        return kinemo::ClipBindings::kRotations;
    case kinemo::kScaleValue:
        return kinemo::ClipBindings::kScales;
    case kinemo::kFloatValue:
        return kinemo::ClipBindings::kFloats;
    case kinemo::kObjectReferenceValue:
        return kinemo::ClipBindings::kObjectReferences;
    default:
        return -1;
    }
}

int TransformValueType(uint32_t channel)
{
    switch (channel)
    {
    case kScaleChannel:
        return kinemo::kScaleValue;
    case kRotationChannel:
        return kinemo::kRotationValue;
    case kPositionChannel:
        return kinemo::kPositionValue;
    default:
        return kinemo::kNoValueSlot;
    }
}

void MergeClip(const ClipInput& input, MergeMap& merged)
{
    const uint32_t nonConstant =
        input.runtime != nullptr ? input.runtime->m_StreamedClip.curveCount + input.runtime->m_DenseClip.m_CurveCount : 0;
    const kinemo::OffsetArray<float> empty;
    const kinemo::OffsetArray<float>& constants = input.runtime != nullptr ? input.runtime->m_ConstantClip.data : empty;
    uint64_t position = 0;
    for (const GenericBinding& binding : *input.bindings)
    {
        const int count = BindingValueCount(binding);
        SetBindingInfo& info = merged[binding];
        if (!IsTransformChannel(binding) || position < nonConstant)
            info.state = kAnimated;
        else if (position - nonConstant + uint64_t(count) > constants.size)
            // The clip lacks the constant values it names: animated, nothing read.
            info.state = kAnimated;
        else
        {
            const float* values = constants.data + (position - nonConstant);
            if (info.state == kNotSeen)
            {
                std::memcpy(info.values, values, sizeof(float) * size_t(count));
                info.state = kConstantSoFar;
            }
            // Bytewise: +0 and -0 differ.
            else if (info.state == kConstantSoFar && std::memcmp(info.values, values, sizeof(float) * size_t(count)) != 0)
                info.state = kAnimated;
        }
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

bool GenericBindingLess(const GenericBinding& a, const GenericBinding& b)
{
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

AnimationSetBindings* BuildAnimationSetBindings(const kinemo::ControllerConstant* controller,
                                                const std::vector<AnimationClip*>& clips)
{
    if (controller == nullptr)
        return nullptr;
    const uint32_t clipCount = uint32_t(clips.size());
    kinemo::ControllerBindings* controllerBindings = kinemo::CreateControllerBindings(*controller, clipCount);
    controllerBindings->m_Further = 4;

    std::vector<ClipInput> inputs(clipCount);
    for (uint32_t i = 0; i < clipCount; ++i)
    {
        AnimationClip* clip = clips[i];
        kinemo::ClipMuscleConstant* muscle = clip != nullptr ? clip->MuscleClipIfPresent() : nullptr;
        if (muscle == nullptr)
            continue;
        const auto& bindings = clip->GetBindingConstant().genericBindings;
        uint64_t curves = 0;
        for (const GenericBinding& binding : bindings)
            curves += uint64_t(BindingValueCount(binding));
        if (curves > kMaxClipCurves)
        {
            ErrorString("Animation clip '" + std::string(clip->GetName()) + "' has " + std::to_string(curves) +
                        " curves; at most 32767 curves of a clip can be bound.");
            continue;
        }
        inputs[i] = ClipInput{clip, muscle->m_Clip.Get(), &bindings};
        kinemo::ClipBindings& record = controllerBindings->m_ClipBindings[i];
        record.m_Clip = muscle;
        record.m_ClipIndex = int32_t(i);
        record.m_ObjectTable = &clip->GetBindingConstant().pptrCurveMapping;
    }

    MergeMap merged;
    for (const ClipInput& input : inputs)
        if (input.clip != nullptr)
            MergeClip(input, merged);

    // Animated bindings first, then the constant ones, each group in merge order.
    std::vector<MergeMap::value_type*> ordered;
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
            info.valueType = kinemo::kObjectReferenceValue;
            info.valueCount = 1;
        }
        else if (IsMuscleBinding(binding))
        {
            // Muscles are the skeletal runtime's own, not bound to the scene.
            info.valueType = kinemo::kNoValueSlot;
            info.valueCount = 1;
        }
        else
        {
            info.valueType = kinemo::kFloatValue;
            info.valueCount = 1;
        }
        if (info.valueType != kinemo::kNoValueSlot)
            info.slot = slotCounts[info.valueType]++;
    }

    AnimationSetBindings* set = new AnimationSetBindings();
    set->controllerBindings = controllerBindings;
    for (MergeMap::value_type* entry : ordered)
    {
        const GenericBinding& binding = entry->first;
        const SetBindingInfo& info = entry->second;
        if (IsTransformChannel(binding))
        {
            if (info.valueType == kinemo::kNoValueSlot)
                continue;
            set->transformBindings.push_back(TransformChannelBinding{binding.path, binding.attribute});
            if (info.state == kAnimated)
                set->animatedTransformCount = uint32_t(set->transformBindings.size());
            else
                set->defaultValues.insert(set->defaultValues.end(), info.values, info.values + info.valueCount);
        }
        else if (info.valueType == kinemo::kObjectReferenceValue)
            set->objectReferenceBindings.push_back(binding);
        else if (info.valueType == kinemo::kFloatValue)
            set->floatBindings.push_back(binding);
    }

    for (uint32_t i = 0; i < clipCount; ++i)
    {
        const ClipInput& input = inputs[i];
        if (input.clip == nullptr)
            continue;
        kinemo::ClipBindings& record = controllerBindings->m_ClipBindings[i];
        record.m_Maps[kinemo::ClipBindings::kPositions].assign(size_t(slotCounts[kinemo::kPositionValue]), int16_t(-1));
        record.m_Maps[kinemo::ClipBindings::kRotations].assign(size_t(slotCounts[kinemo::kRotationValue]), int16_t(-1));
        record.m_Maps[kinemo::ClipBindings::kScales].assign(size_t(slotCounts[kinemo::kScaleValue]), int16_t(-1));
        record.m_Maps[kinemo::ClipBindings::kFloats].assign(size_t(slotCounts[kinemo::kFloatValue]), int16_t(-1));
        record.m_Maps[kinemo::ClipBindings::kObjectReferences].assign(size_t(slotCounts[kinemo::kObjectReferenceValue]),
                                                                      int16_t(-1));
        uint32_t position = 0;
        uint32_t evaluated = 0;
        for (const GenericBinding& binding : *input.bindings)
        {
            const SetBindingInfo& info = merged.at(binding);
            const int map = MapOfValueType(info.valueType);
            if (map != -1)
                record.m_Maps[map][size_t(info.slot)] = int16_t(position);
            position += uint32_t(info.valueCount);
            if (info.state == kAnimated)
                evaluated = position;
        }
        int32_t lastHumanCurve = -1;
        const kinemo::ClipMuscleConstant& muscle = *record.m_Clip;
        for (uint32_t k = 0; k < muscle.m_IndexArray.size; ++k)
            lastHumanCurve = std::max(lastHumanCurve, muscle.m_IndexArray[k]);
        record.m_CurvesToEvaluate = std::max(evaluated, uint32_t(lastHumanCurve + 1));
    }

    // The value array constant: floats, object references, then transform channels.
    const uint32_t valueCount =
        uint32_t(set->floatBindings.size() + set->objectReferenceBindings.size() + set->transformBindings.size());
    controllerBindings->m_Values = new kinemo::OwnedValueArrayConstant(valueCount);
    kinemo::ValueConstant* value = controllerBindings->m_Values->entries.data();
    for (size_t j = 0; j < set->floatBindings.size(); ++j, ++value)
        *value = kinemo::ValueConstant{set->floatBindings[j].attribute, 0, kinemo::kFloatValue, uint32_t(j)};
    for (size_t j = 0; j < set->objectReferenceBindings.size(); ++j, ++value)
        *value = kinemo::ValueConstant{set->objectReferenceBindings[j].attribute, 0, kinemo::kObjectReferenceValue, uint32_t(j)};
    uint32_t transformSlots[kinemo::kNoValueSlot + 1] = {};
    for (const TransformChannelBinding& transform : set->transformBindings)
    {
        const int type = TransformValueType(transform.channel);
        *value++ = kinemo::ValueConstant{transform.path, 0, uint32_t(type), transformSlots[type]++};
    }
    const kinemo::ValueArrayConstant& constant = controllerBindings->m_Values->constant;

    for (const kinemo::LayerConstant& layer : controller->m_LayerArray)
    {
        kinemo::ValueArrayMask* mask = new kinemo::ValueArrayMask();
        kinemo::CreateValueArrayMask(constant, *mask);
        for (uint32_t k = 0; k < constant.m_ValueArray.size; ++k)
        {
            const kinemo::ValueConstant& entry = constant.m_ValueArray[k];
            bool enabled = layer.m_SkeletonMask.empty() || entry.m_Type == kinemo::kFloatValue;
            for (const kinemo::SkeletonMaskElement& element : layer.m_SkeletonMask)
                enabled = enabled || (element.m_Weight > 0.0f && element.m_PathHash == entry.m_ID);
            kinemo::RuntimeArray<uint8_t>* group = entry.m_Type == kinemo::kFloatValue             ? &mask->floatValues
                                                   : entry.m_Type == kinemo::kObjectReferenceValue ? &mask->intValues
                                                   : entry.m_Type == kinemo::kPositionValue        ? &mask->positionValues
                                                   : entry.m_Type == kinemo::kRotationValue        ? &mask->rotationValues
                                                                                                   : &mask->scaleValues;
            (*group)[entry.m_Index] = enabled ? 1 : 0;
        }
        controllerBindings->m_LayerMasks.push_back(mask);
    }

    for (size_t j = 0; j < set->floatBindings.size(); ++j)
    {
        const GenericBinding& binding = set->floatBindings[j];
        if (binding.classID != kClassAnimator)
            continue;
        const int parameter = kinemo::FindValueIndex(controller->m_Values, binding.attribute);
        if (parameter != -1 && uint32_t(parameter) < controllerBindings->m_ParameterCount)
            controllerBindings->m_ParameterToFloat[size_t(parameter)] = uint32_t(j);
    }

    const int gravity = kinemo::FindValueIndex(constant, Crc32("GravityWeight"));
    if (gravity != -1)
        controllerBindings->m_GravityWeightIndex = int32_t(constant.m_ValueArray[uint32_t(gravity)].m_Index);
    return set;
}

void DestroyAnimationSetBindings(AnimationSetBindings* set)
{
    if (set == nullptr)
        return;
    kinemo::DestroyControllerBindings(set->controllerBindings);
    delete set;
}
