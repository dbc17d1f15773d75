// Binding an animator's set to the scene and writing evaluated values back.
#include "Runtime/Animation/AnimatorSceneBinding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/Transform.h"

namespace
{
// A skeleton slot waiting for its transform.
Transform* const kPendingSkeletonSlot = reinterpret_cast<Transform*>(~uintptr_t(0));
const float kTrimTolerance = 1e-5f;
const uint32_t kPositionOrRotationChangeMask = 3;
const uint32_t kScaleChangeMask = 11;

Quaternionf NormalizedRotation(const kinemo::float4& q)
{
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    const float inverse = length > 0.0f ? 1.0f / length : 0.0f;
    return Quaternionf(q.x * inverse, q.y * inverse, q.z * inverse, q.w * inverse);
}

Vector3f ToVector3(const kinemo::float4& v) { return Vector3f(v.x, v.y, v.z); }

kinemo::float4 ToFloat4(const Vector3f& v) { return kinemo::float4{v.x, v.y, v.z, 0.0f}; }

kinemo::float4 ToFloat4(const Quaternionf& q) { return kinemo::float4{q.x, q.y, q.z, q.w}; }

void CollectPaths(Transform& transform, uint32_t crc, bool isRoot, std::vector<TransformPathEntry>& entries,
                  const kinemo::AvatarConstant& avatar, TransformPathMode mode)
{
    int32_t index = -1;
    if (mode == kPathsBySkeleton)
        index = kinemo::SkeletonFindNode(avatar.m_AvatarSkeleton, crc);
    else
    {
        const auto& ids = avatar.m_SkeletonNameIDArray;
        const auto found = std::find(ids.begin(), ids.end(), crc);
        index = found != ids.end() ? int32_t(found - ids.begin()) : -1;
    }
    entries.push_back(TransformPathEntry{crc, &transform, index});
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
    {
        Transform* child = transform.GetChild(i);
        if (child == nullptr)
            continue;
        uint32_t childCrc = isRoot ? crc : ContinueCrc32(crc, "/", 1);
        const char* name = child->GetGameObject().GetName();
        childCrc = ContinueCrc32(childCrc, name, std::strlen(name));
        CollectPaths(*child, childCrc, false, entries, avatar, mode);
    }
}

int FindEntryByPath(const std::vector<TransformPathEntry>& entries, uint32_t path)
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].pathHash == path)
            return int(i);
    return -1;
}

void OnBoundTargetDestroyed(void* userData, Object* object, int eventCode)
{
    if (eventCode != kObjectWillBeDestroyedEvent)
        return;
    BoundBindingSet& set = *static_cast<BoundBindingSet*>(userData);
    for (auto* bindings : {&set.transformBindings, &set.floatBindings, &set.objectReferenceBindings})
        for (BoundBinding& bound : *bindings)
            if (bound.targetObject == object)
                bound = BoundBinding();
    set.watched.erase(std::remove(set.watched.begin(), set.watched.end(), object), set.watched.end());
}

void OnSkeletonTargetDestroyed(void* userData, Object* object, int eventCode)
{
    if (eventCode != kObjectWillBeDestroyedEvent)
        return;
    SkeletonTransformBindings& bindings = *static_cast<SkeletonTransformBindings*>(userData);
    for (Transform*& node : bindings.nodes)
        if (node == object)
            node = nullptr;
    for (SkeletonTransformBindings::Exposed& exposed : bindings.exposed)
        if (exposed.transform == object)
            exposed.transform = nullptr;
    bindings.watched.erase(std::remove(bindings.watched.begin(), bindings.watched.end(), object), bindings.watched.end());
}

void Watch(kinemo::RuntimeArray<Object*>& watched, Object* object, ObjectEventCallback callback, void* userData)
{
    if (object == nullptr || std::find(watched.begin(), watched.end(), object) != watched.end())
        return;
    AddObjectEvent(object, callback, userData);
    watched.push_back(object);
}

// The current value of a constant channel: the transform's, or the skeleton pose's.
bool CurrentChannelValues(uint32_t channel, Transform* transform, const kinemo::xform* pose, float out[4])
{
    kinemo::float4 value;
    if (transform != nullptr)
        value = channel == kPositionChannel   ? ToFloat4(transform->GetLocalPosition())
                : channel == kRotationChannel ? ToFloat4(transform->GetLocalRotation())
                                              : ToFloat4(transform->GetLocalScale());
    else if (pose != nullptr)
        value = channel == kPositionChannel ? pose->t : channel == kRotationChannel ? pose->q : pose->s;
    else
        return false;
    std::memcpy(out, &value, sizeof(float) * 4);
    return true;
}

uint32_t TrimConstantTransformBindings(const AnimationSetBindings& set, const std::vector<TransformPathEntry>& entries,
                                       const std::vector<int>& found, const kinemo::AvatarConstant& avatar,
                                       TransformPathMode mode)
{
    uint32_t count = set.animatedTransformCount;
    if (count == set.transformBindings.size())
        return count;
    size_t offset = 0;
    for (size_t i = set.animatedTransformCount; i < set.transformBindings.size(); ++i)
    {
        const TransformChannelBinding& binding = set.transformBindings[i];
        const int n = ChannelValueCount(binding.channel);
        Transform* transform = nullptr;
        const kinemo::xform* pose = nullptr;
        if (mode == kPathsBySkeleton)
            transform = found[i] != -1 ? entries[size_t(found[i])].transform : nullptr;
        else
        {
            const int node = kinemo::SkeletonFindNode(avatar.m_AvatarSkeleton, binding.path);
            if (node != -1 && avatar.m_AvatarSkeletonPose != nullptr && size_t(node) < avatar.m_AvatarSkeletonPose->m_X.size())
                pose = &avatar.m_AvatarSkeletonPose->m_X[size_t(node)];
        }
        float current[4];
        if (offset + size_t(n) <= set.defaultValues.size() && CurrentChannelValues(binding.channel, transform, pose, current))
        {
            for (int k = 0; k < n; ++k)
                if (std::fabs(current[k] - set.defaultValues[offset + size_t(k)]) >= kTrimTolerance)
                    count = uint32_t(i + 1);
        }
        offset += size_t(n);
    }
    return count;
}

BindingEvaluationData* CreateBindingEvaluationData(const kinemo::ControllerConstant& controller,
                                                   const kinemo::ControllerBindings& controllerBindings, uint32_t valueCount,
                                                   const kinemo::AvatarConstant& avatar)
{
    BindingEvaluationData* data = new BindingEvaluationData();
    data->values = new kinemo::OwnedValueArrayConstant(valueCount);
    const kinemo::ValueArrayConstant& source = controllerBindings.m_Values->constant;
    for (uint32_t i = 0; i < valueCount && i < source.m_ValueArray.size; ++i)
        data->values->entries[i] = source.m_ValueArray[i];
    kinemo::CreateValueArray(data->values->constant, data->defaultValues);
    if (avatar.m_AvatarSkeleton != nullptr)
        data->skeletonSlots.resize(avatar.m_AvatarSkeleton->NodeCount());
    uint32_t rootMotionID = 0;
    if (avatar.m_RootMotionBoneIndex != -1 && avatar.m_AvatarSkeleton != nullptr &&
        uint32_t(avatar.m_RootMotionBoneIndex) < avatar.m_AvatarSkeleton->NodeCount())
        rootMotionID = avatar.m_AvatarSkeleton->m_IDs[size_t(avatar.m_RootMotionBoneIndex)];
    for (const kinemo::LayerConstant& layer : controller.m_LayerArray)
    {
        bool flag = false;
        for (const kinemo::SkeletonMaskElement& element : layer.m_SkeletonMask)
            flag = flag || (element.m_PathHash == rootMotionID && element.m_Weight > 0.0f);
        data->layerFlags.push_back(flag ? 1 : 0);
    }
    data->avatar = &avatar;
    data->controller = &controller;
    data->controllerBindings = &controllerBindings;
    return data;
}

void MapSkeletonToSlots(BoundBindingSet& bound, const AnimationSetBindings& set, const std::vector<TransformPathEntry>& entries,
                        const std::vector<int>& found, const kinemo::AvatarConstant& avatar, TransformPathMode mode)
{
    auto& slots = bound.evaluationData->skeletonSlots;
    if (slots.empty())
        return;
    int32_t counters[4] = {-1, -1, -1, -1};
    for (size_t i = 0; i < bound.transformBindings.size(); ++i)
    {
        const TransformChannelBinding& binding = set.transformBindings[i];
        if (binding.channel < kPositionChannel || binding.channel > kScaleChannel)
            continue;
        const int32_t slot = ++counters[binding.channel];
        int node = -1;
        if (mode == kPathsBySkeleton)
            node = found[i] != -1 ? entries[size_t(found[i])].skeletonIndex : -1;
        else
            node = kinemo::SkeletonFindNode(avatar.m_AvatarSkeleton, binding.path);
        if (node == -1 || size_t(node) >= slots.size())
            continue;
        BindingEvaluationData::NodeSlots& record = slots[size_t(node)];
        (binding.channel == kPositionChannel   ? record.position
         : binding.channel == kRotationChannel ? record.rotation
                                               : record.scale) = slot;
    }
}

void InitializeDefaultValues(BoundBindingSet& bound, const kinemo::AvatarConstant& avatar, bool sceneMode)
{
    BindingEvaluationData& data = *bound.evaluationData;
    kinemo::ValueArray& defaults = data.defaultValues;
    if (sceneMode)
    {
        int32_t counters[4] = {-1, -1, -1, -1};
        for (const BoundBinding& binding : bound.transformBindings)
        {
            if (binding.kind < kPositionChannel || binding.kind > kScaleChannel)
                continue;
            const size_t slot = size_t(++counters[binding.kind]);
            Transform* transform = static_cast<Transform*>(binding.targetObject);
            if (transform == nullptr)
                continue;
            if (binding.kind == kScaleChannel && slot < defaults.scaleValues.size())
                defaults.scaleValues[slot] = ToFloat4(transform->GetLocalScale());
            else if (binding.kind == kRotationChannel && slot < defaults.rotationValues.size())
                defaults.rotationValues[slot] = ToFloat4(transform->GetLocalRotation());
            else if (binding.kind == kPositionChannel && slot < defaults.positionValues.size())
                defaults.positionValues[slot] = ToFloat4(transform->GetLocalPosition());
        }
    }
    else if (avatar.m_AvatarSkeleton != nullptr && avatar.m_AvatarSkeletonPose != nullptr)
    {
        const auto& pose = avatar.m_AvatarSkeletonPose->m_X;
        for (size_t node = 0; node < data.skeletonSlots.size() && node < pose.size(); ++node)
        {
            const BindingEvaluationData::NodeSlots& slots = data.skeletonSlots[node];
            if (slots.position != -1 && size_t(slots.position) < defaults.positionValues.size())
                defaults.positionValues[size_t(slots.position)] = pose[node].t;
            if (slots.rotation != -1 && size_t(slots.rotation) < defaults.rotationValues.size())
                defaults.rotationValues[size_t(slots.rotation)] = pose[node].q;
            if (slots.scale != -1 && size_t(slots.scale) < defaults.scaleValues.size())
                defaults.scaleValues[size_t(slots.scale)] = pose[node].s;
        }
    }
    for (size_t j = 0; j < bound.floatBindings.size() && j < defaults.floatValues.size(); ++j)
        if (bound.floatBindings[j].kind != kGenericUnbound)
            defaults.floatValues[j] = ReadGenericFloat(bound.floatBindings[j]);
    for (size_t j = 0; j < bound.objectReferenceBindings.size() && j < defaults.intValues.size(); ++j)
        if (bound.objectReferenceBindings[j].kind != kGenericUnbound)
            defaults.intValues[j] = ReadGenericObjectReference(bound.objectReferenceBindings[j]);
    // The controller's default parameter values go to the float slots of the parameter curves.
    const kinemo::ControllerBindings& controllerBindings = *data.controllerBindings;
    const kinemo::ValueArrayConstant& parameters = data.controller->m_Values;
    const kinemo::ValueArray& parameterDefaults = data.controller->m_DefaultValues;
    for (uint32_t p = 0; p < controllerBindings.m_ParameterCount && p < parameters.m_ValueArray.size; ++p)
    {
        const uint32_t floatIndex = controllerBindings.m_ParameterToFloat[p];
        if (floatIndex == uint32_t(-1) || floatIndex >= defaults.floatValues.size())
            continue;
        const kinemo::ValueConstant& parameter = parameters.m_ValueArray[p];
        float value = 0.0f;
        if (parameter.m_Type == kinemo::kFloatValue && parameter.m_Index < parameterDefaults.floatValues.size())
            value = parameterDefaults.floatValues[parameter.m_Index];
        else if (parameter.m_Type == kinemo::kObjectReferenceValue && parameter.m_Index < parameterDefaults.intValues.size())
            value = float(parameterDefaults.intValues[parameter.m_Index]);
        else if ((parameter.m_Type == kinemo::kBoolValue || parameter.m_Type == kinemo::kTriggerValue) &&
                 parameter.m_Index < parameterDefaults.boolValues.size())
            value = parameterDefaults.boolValues[parameter.m_Index] != 0 ? 1.0f : 0.0f;
        defaults.floatValues[floatIndex] = value;
    }
}

void BindValueBindings(BoundBindingSet& bound, const AnimationSetBindings& set,
                       Transform* (*findTransform)(const void*, uint32_t), const void* context)
{
    GenericBindingCache& cache = GetGenericBindingCache();
    bound.floatBindings.assign(set.floatBindings.size(), BoundBinding());
    for (size_t j = 0; j < set.floatBindings.size(); ++j)
        if (Transform* transform = findTransform(context, set.floatBindings[j].path))
            cache.BindGeneric(set.floatBindings[j], *transform, bound.floatBindings[j]);
    bound.objectReferenceBindings.assign(set.objectReferenceBindings.size(), BoundBinding());
    for (size_t j = 0; j < set.objectReferenceBindings.size(); ++j)
        if (Transform* transform = findTransform(context, set.objectReferenceBindings[j].path))
            cache.BindObjectReference(set.objectReferenceBindings[j], *transform, bound.objectReferenceBindings[j]);
}

void WatchBoundTargets(BoundBindingSet& bound)
{
    for (auto* bindings : {&bound.transformBindings, &bound.floatBindings, &bound.objectReferenceBindings})
        for (const BoundBinding& binding : *bindings)
            Watch(bound.watched, binding.targetObject, &OnBoundTargetDestroyed, &bound);
}

struct EntryLookup
{
    const std::vector<TransformPathEntry>* entries;
    const kinemo::AvatarConstant* avatar;
};

Transform* FindByPath(const void* context, uint32_t path)
{
    const EntryLookup& lookup = *static_cast<const EntryLookup*>(context);
    const int found = FindEntryByPath(*lookup.entries, path);
    return found != -1 ? (*lookup.entries)[size_t(found)].transform : nullptr;
}

Transform* FindByNode(const void* context, uint32_t path)
{
    const EntryLookup& lookup = *static_cast<const EntryLookup*>(context);
    const int node = kinemo::SkeletonFindNode(lookup.avatar->m_AvatarSkeleton, path);
    if (node == -1)
        return nullptr;
    for (const TransformPathEntry& entry : *lookup.entries)
        if (entry.skeletonIndex == node)
            return entry.transform;
    return nullptr;
}

void WriteChannel(Transform& transform, int channel, const kinemo::float4& value, bool viaSetters)
{
    if (channel == kPositionChannel)
    {
        if (viaSetters)
            transform.SetLocalPosition(ToVector3(value));
        else
            transform.SetLocalPositionDeferred(ToVector3(value));
    }
    else if (channel == kRotationChannel)
    {
        const Quaternionf rotation = NormalizedRotation(value);
        if (viaSetters)
            transform.SetLocalRotation(rotation);
        else
            transform.SetLocalRotationDeferred(rotation);
    }
    else if (channel == kScaleChannel)
    {
        if (viaSetters)
            transform.SetLocalScale(ToVector3(value));
        else
        {
            transform.SetLocalScaleDeferred(ToVector3(value));
            transform.UpdateScaleType();
        }
    }
}

const kinemo::float4* ChannelValue(const kinemo::ValueArray& values, int channel, int32_t slot)
{
    const auto& array = channel == kPositionChannel   ? values.positionValues
                        : channel == kRotationChannel ? values.rotationValues
                                                      : values.scaleValues;
    return slot >= 0 && size_t(slot) < array.size() ? &array[size_t(slot)] : nullptr;
}
}

void CollectTransformPaths(Transform& root, std::vector<TransformPathEntry>& entries, const kinemo::AvatarConstant& avatar,
                           TransformPathMode mode)
{
    CollectPaths(root, 0, true, entries, avatar, mode);
}

SkeletonTransformBindings* BindSkeletonTransforms(Transform& root, const kinemo::AvatarConstant& avatar)
{
    std::vector<TransformPathEntry> entries;
    CollectTransformPaths(root, entries, avatar, kPathsBySkeleton);
    SkeletonTransformBindings* bindings = new SkeletonTransformBindings();
    const kinemo::Skeleton* skeleton = avatar.m_AvatarSkeleton;
    bindings->nodes.assign(skeleton != nullptr ? skeleton->NodeCount() : 0, nullptr);
    auto pend = [&](int32_t node) {
        if (node >= 0 && size_t(node) < bindings->nodes.size())
            bindings->nodes[size_t(node)] = kPendingSkeletonSlot;
    };
    const auto& human = avatar.m_HumanSkeletonIndexArray;
    if (!human.empty() && skeleton != nullptr)
    {
        // The first human bone and every ancestor of it, guarding against parent cycles.
        int32_t node = human[0];
        for (size_t steps = 0; node >= 0 && size_t(node) < skeleton->NodeCount() && steps <= skeleton->NodeCount(); ++steps)
        {
            pend(node);
            node = skeleton->m_Parents[size_t(node)];
        }
        for (int32_t bone : human)
            if (bone != -1)
                pend(bone);
    }
    for (const TransformPathEntry& entry : entries)
    {
        if (entry.skeletonIndex >= 0 && size_t(entry.skeletonIndex) < bindings->nodes.size() &&
            bindings->nodes[size_t(entry.skeletonIndex)] == kPendingSkeletonSlot)
        {
            bindings->nodes[size_t(entry.skeletonIndex)] = entry.transform;
            bindings->changeBits = 3;
        }
    }
    for (Transform*& node : bindings->nodes)
        if (node == kPendingSkeletonSlot)
            node = nullptr;
    for (Transform* node : bindings->nodes)
        Watch(bindings->watched, node, &OnSkeletonTargetDestroyed, bindings);
    return bindings;
}

SkeletonTransformBindings* BindExposedTransforms(Transform& root, const kinemo::AvatarConstant& avatar)
{
    std::vector<TransformPathEntry> entries;
    CollectTransformPaths(root, entries, avatar, kPathsByNameIDs);
    SkeletonTransformBindings* bindings = new SkeletonTransformBindings();
    for (const TransformPathEntry& entry : entries)
    {
        if (entry.transform->GetParent() != &root)
            continue;
        SkeletonTransformBindings::Exposed exposed{entry.transform, entry.skeletonIndex, entry.skeletonIndex};
        // A skinned renderer's object follows its mesh's root bone.
        auto* renderer = static_cast<SkinnedMeshRenderer*>(
            entry.transform->GetGameObject().QueryComponentImplementation(kClassSkinnedMeshRenderer));
        Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
        if (mesh != nullptr && mesh->GetRootBoneNameHash() != 0)
        {
            const int node = kinemo::SkeletonFindNode(avatar.m_AvatarSkeleton, mesh->GetRootBoneNameHash());
            if (node != -1)
                exposed.poseIndex = node;
        }
        if (exposed.poseIndex != -1)
            bindings->exposed.push_back(exposed);
    }
    for (const SkeletonTransformBindings::Exposed& exposed : bindings->exposed)
        Watch(bindings->watched, exposed.transform, &OnSkeletonTargetDestroyed, bindings);
    return bindings;
}

void DestroySkeletonTransformBindings(SkeletonTransformBindings* bindings)
{
    if (bindings == nullptr)
        return;
    for (Object* object : bindings->watched)
        RemoveObjectEvent(object, &OnSkeletonTargetDestroyed, bindings);
    delete bindings;
}

BoundBindingSet* BindAnimatorHierarchy(const AnimationSetBindings& set, Transform& root, const kinemo::AvatarConstant& avatar,
                                       const kinemo::ControllerConstant& controller, bool allowTrim)
{
    std::vector<TransformPathEntry> entries;
    CollectTransformPaths(root, entries, avatar, kPathsBySkeleton);
    std::vector<int> found(set.transformBindings.size());
    for (size_t i = 0; i < found.size(); ++i)
        found[i] = FindEntryByPath(entries, set.transformBindings[i].path);
    const uint32_t kept = allowTrim ? TrimConstantTransformBindings(set, entries, found, avatar, kPathsBySkeleton)
                                    : uint32_t(set.transformBindings.size());

    BoundBindingSet* bound = new BoundBindingSet();
    bound->constantsMatchScene = allowTrim && kept == set.animatedTransformCount;
    bound->transformBindings.resize(kept);
    int32_t counters[4] = {-1, -1, -1, -1};
    for (uint32_t i = 0; i < kept; ++i)
    {
        const uint32_t channel = set.transformBindings[i].channel;
        const int32_t slot = channel <= kScaleChannel ? ++counters[channel] : -1;
        BoundBinding& binding = bound->transformBindings[i];
        binding.kind = int32_t(channel);
        Transform* transform = found[i] != -1 ? entries[size_t(found[i])].transform : nullptr;
        binding.targetObject = transform;
        if (transform == nullptr)
            continue;
        if (transform->GetClassID() == kClassRectTransform)
            bound->hasUITransform = true;
        bound->transformChangeMask |= channel == kScaleChannel ? kScaleChangeMask : kPositionOrRotationChangeMask;
        if (transform == &root)
            (channel == kPositionChannel   ? bound->rootPositionSlot
             : channel == kRotationChannel ? bound->rootRotationSlot
                                           : bound->rootScaleSlot) = slot;
    }
    EntryLookup lookup{&entries, &avatar};
    BindValueBindings(*bound, set, &FindByPath, &lookup);

    const uint32_t dropped = uint32_t(set.transformBindings.size()) - kept;
    const uint32_t total = set.controllerBindings->m_Values->constant.m_ValueArray.size;
    bound->evaluationData = CreateBindingEvaluationData(controller, *set.controllerBindings, total - dropped, avatar);
    MapSkeletonToSlots(*bound, set, entries, found, avatar, kPathsBySkeleton);
    WatchBoundTargets(*bound);
    InitializeDefaultValues(*bound, avatar, true);
    return bound;
}

BoundBindingSet* BindAnimatorOptimized(const AnimationSetBindings& set, Transform& root, const kinemo::AvatarConstant& avatar,
                                       const kinemo::ControllerConstant& controller, bool allowTrim)
{
    std::vector<TransformPathEntry> entries;
    CollectTransformPaths(root, entries, avatar, kPathsByNameIDs);
    std::vector<int> found(set.transformBindings.size(), -1);
    const uint32_t kept = allowTrim ? TrimConstantTransformBindings(set, entries, found, avatar, kPathsByNameIDs)
                                    : uint32_t(set.transformBindings.size());
    BoundBindingSet* bound = new BoundBindingSet();
    bound->constantsMatchScene = allowTrim && kept == set.animatedTransformCount;
    EntryLookup lookup{&entries, &avatar};
    BindValueBindings(*bound, set, &FindByNode, &lookup);

    const uint32_t dropped = uint32_t(set.transformBindings.size()) - kept;
    const uint32_t total = set.controllerBindings->m_Values->constant.m_ValueArray.size;
    bound->evaluationData = CreateBindingEvaluationData(controller, *set.controllerBindings, total - dropped, avatar);
    // The skeleton table maps the kept channels, though none is bound to a transform here.
    bound->transformBindings.resize(kept);
    for (uint32_t i = 0; i < kept; ++i)
        bound->transformBindings[i].kind = int32_t(set.transformBindings[i].channel);
    MapSkeletonToSlots(*bound, set, entries, found, avatar, kPathsByNameIDs);
    bound->transformBindings.clear();
    WatchBoundTargets(*bound);
    InitializeDefaultValues(*bound, avatar, false);
    return bound;
}

void DestroyBoundBindingSet(BoundBindingSet* set)
{
    if (set == nullptr)
        return;
    for (Object* object : set->watched)
        RemoveObjectEvent(object, &OnBoundTargetDestroyed, set);
    if (set->evaluationData != nullptr)
        delete set->evaluationData->values;
    delete set->evaluationData;
    delete set;
}

void WriteSkeletonLocalPose(SkeletonTransformBindings& bindings, const kinemo::SkeletonPose& localPose)
{
    // Node 0 is the root, left to root motion.
    for (size_t node = 1; node < bindings.nodes.size() && node < localPose.m_X.size(); ++node)
    {
        Transform* transform = bindings.nodes[node];
        if (transform == nullptr)
            continue;
        transform->SetLocalPositionDeferred(ToVector3(localPose.m_X[node].t));
        transform->SetLocalRotationDeferred(NormalizedRotation(localPose.m_X[node].q));
    }
}

void WriteTransformBindings(BoundBindingSet& set, const kinemo::ValueArray& values, Transform* skip)
{
    int32_t counters[4] = {-1, -1, -1, -1};
    for (const BoundBinding& binding : set.transformBindings)
    {
        if (binding.kind < kPositionChannel || binding.kind > kScaleChannel)
            continue;
        const int32_t slot = ++counters[binding.kind];
        Transform* transform = static_cast<Transform*>(binding.targetObject);
        if (transform == nullptr || transform == skip)
            continue;
        if (const kinemo::float4* value = ChannelValue(values, binding.kind, slot))
            WriteChannel(*transform, binding.kind, *value, set.hasUITransform);
    }
}

bool HasRootTransformBinding(const BoundBindingSet& set)
{
    return set.rootPositionSlot != -1 || set.rootRotationSlot != -1 || set.rootScaleSlot != -1;
}

void WriteRootTransformBindings(BoundBindingSet& set, const kinemo::ValueArray& values, Transform& root)
{
    const int32_t slots[] = {-1, set.rootPositionSlot, set.rootRotationSlot, set.rootScaleSlot};
    for (int channel = kPositionChannel; channel <= kScaleChannel; ++channel)
        if (slots[channel] != -1)
            if (const kinemo::float4* value = ChannelValue(values, channel, slots[channel]))
                WriteChannel(root, channel, *value, set.hasUITransform);
    root.SendPendingTransformChanges();
}

void WriteExposedTransforms(SkeletonTransformBindings& bindings, const kinemo::SkeletonPose& globalPose)
{
    for (const SkeletonTransformBindings::Exposed& exposed : bindings.exposed)
    {
        if (exposed.transform == nullptr || exposed.poseIndex < 0 || size_t(exposed.poseIndex) >= globalPose.m_X.size())
            continue;
        const kinemo::xform& x = globalPose.m_X[size_t(exposed.poseIndex)];
        exposed.transform->SetPositionAndRotation(ToVector3(x.t), NormalizedRotation(x.q));
    }
}

void SendBoundTransformChanges(Transform& root, const BoundBindingSet& set, const SkeletonTransformBindings* skeleton)
{
    if (set.transformChangeMask != 0 || (skeleton != nullptr && skeleton->changeBits != 0))
        root.SendPendingTransformChanges();
}

namespace
{
// Runs of changed bindings on one object cost one notification.
class NotificationBatch
{
public:
    void Changed(Object* target)
    {
        if (target == m_Pending)
            return;
        Flush();
        m_Pending = target;
    }
    void Flush()
    {
        if (m_Pending != nullptr)
            NotifyAnimatedObject(*m_Pending);
        m_Pending = nullptr;
    }

private:
    Object* m_Pending = nullptr;
};
}

void WriteFloatBindings(BoundBindingSet& set, const kinemo::ValueArray& values)
{
    NotificationBatch batch;
    for (size_t j = 0; j < set.floatBindings.size() && j < values.floatValues.size(); ++j)
    {
        const BoundBinding& binding = set.floatBindings[j];
        if (binding.kind != kGenericUnbound && WriteGenericFloat(binding, values.floatValues[j]))
            batch.Changed(binding.targetObject);
    }
    batch.Flush();
}

void WriteObjectReferenceBindings(BoundBindingSet& set, const kinemo::ValueArray& values)
{
    NotificationBatch batch;
    for (size_t j = 0; j < set.objectReferenceBindings.size() && j < values.intValues.size(); ++j)
    {
        const BoundBinding& binding = set.objectReferenceBindings[j];
        if (binding.kind != kGenericUnbound && WriteGenericObjectReference(binding, values.intValues[j]))
            batch.Changed(binding.targetObject);
    }
    batch.Flush();
}
