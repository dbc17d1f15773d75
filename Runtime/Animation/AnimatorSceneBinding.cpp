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
// Compared with each component's absolute difference: a constant channel counts as equal to the
// scene only if all its components differ by less than this.
const float kTrimTolerance = 1e-5f;
const uint32_t kPositionOrRotationChangeMask = 3;
const uint32_t kScaleChangeMask = 11;

// Scales the quaternion to unit length, so (0, 0, 0, 2) becomes (0, 0, 0, 1). A zero quaternion
// stays zero, because the inverse is set to 0 instead of dividing by zero.
Quaternionf NormalizedRotation(const kinemo::float4& q)
{
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    const float inverse = length > 0.0f ? 1.0f / length : 0.0f;
    return Quaternionf(q.x * inverse, q.y * inverse, q.z * inverse, q.w * inverse);
}

Vector3f ToVector3(const kinemo::float4& v) { return Vector3f(v.x, v.y, v.z); }

kinemo::float4 ToFloat4(const Vector3f& v) { return kinemo::float4{v.x, v.y, v.z, 0.0f}; }

kinemo::float4 ToFloat4(const Quaternionf& q) { return kinemo::float4{q.x, q.y, q.z, q.w}; }

// Walks the hierarchy depth first, parent before children, and extends the parent's path hash
// instead of hashing whole paths again. The mode decides what the stored index means: a skeleton
// node, or a position in the avatar's name ID array. It is -1 when the path is in neither.
void CollectPaths(Transform& transform, uint32_t crc, bool isRoot, std::vector<TransformPathEntry>& entries,
                  const kinemo::AvatarConstant& avatar, TransformPathMode mode)
{
    int32_t index = -1;
    if (mode == kPathsBySkeleton)
        index = kinemo::SkeletonFindNode(avatar.m_AvatarSkeleton.Get(), crc);
    else
    {
        const auto& ids = avatar.m_SkeletonNameIDArray;
        const uint32_t* found = std::find(ids.begin(), ids.end(), crc);
        index = found != ids.end() ? int32_t(found - ids.begin()) : -1;
    }
    // Transforms outside the skeleton are recorded too, since float and object reference bindings
    // look up their targets by path in this same list.
    entries.push_back(TransformPathEntry{crc, &transform, index});
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
    {
        Transform* child = transform.GetChild(i);
        if (child == nullptr)
            continue;
        // No slash follows the root, whose own name is not part of a path: a child A hashes as "A"
        // and its child B as "A/B".
        uint32_t childCrc = isRoot ? crc : ContinueCrc32(crc, "/", 1);
        const char* name = child->GetGameObject().GetName();
        childCrc = ContinueCrc32(childCrc, name, std::strlen(name));
        CollectPaths(*child, childCrc, false, entries, avatar, mode);
    }
}

// The first match wins. With the parent-first order of CollectPaths, siblings of the same name
// resolve to the one that comes first among the children.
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
    // Entries are cleared in place, not erased: a float or object reference binding's index is
    // also the index of its value, so removing one would shift those after it.
    for (auto* bindings : {&set.transformBindings, &set.floatBindings, &set.objectReferenceBindings})
        for (BoundBinding& bound : *bindings)
            if (bound.targetObject == object)
                bound = BoundBinding();
    // The object has to leave the watched list as well, or DestroyBoundBindingSet would later call
    // RemoveObjectEvent on a destroyed object.
    set.watched.erase(std::remove(set.watched.begin(), set.watched.end(), object), set.watched.end());
}

void OnSkeletonTargetDestroyed(void* userData, Object* object, int eventCode)
{
    if (eventCode != kObjectWillBeDestroyedEvent)
        return;
    SkeletonTransformBindings& bindings = *static_cast<SkeletonTransformBindings*>(userData);
    // A node's position is its skeleton index, so it is set to null and keeps its place.
    // WriteSkeletonLocalPose and WriteExposedTransforms skip null transforms.
    for (Transform*& node : bindings.nodes)
        if (node == object)
            node = nullptr;
    for (SkeletonTransformBindings::Exposed& exposed : bindings.exposed)
        if (exposed.transform == object)
            exposed.transform = nullptr;
    bindings.watched.erase(std::remove(bindings.watched.begin(), bindings.watched.end(), object), bindings.watched.end());
}

// Registers an object once however many bindings target it, so that the single RemoveObjectEvent
// per watched entry at destruction matches. The user data is the address of the binding structure,
// which therefore must not move while it is watched.
void Watch(AnimationArray<Object*>& watched, Object* object, ObjectEventCallback callback, void* userData)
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
    // Four floats are written whatever the channel; the caller compares only as many as the
    // channel has. False means there is neither a transform nor a pose to read from.
    std::memcpy(out, &value, sizeof(float) * 4);
    return true;
}

// Returns how many leading transform bindings to keep. Constant channels come after the animated
// ones, and only a tail of them can go, because slots are counted by position. With 10 animated
// bindings and constants at 10 to 13, of which only 12 differs from the scene, the result is 13:
// 10 and 11 stay although they match, and 13 is dropped.
uint32_t TrimConstantTransformBindings(const AnimationSetBindings& set, const std::vector<TransformPathEntry>& entries,
                                       const std::vector<int>& found, const kinemo::AvatarConstant& avatar,
                                       TransformPathMode mode)
{
    uint32_t count = set.animatedTransformCount;
    if (count == set.transformBindings.size())
        return count;
    // Position in defaultValues, which holds the constant channels' values packed one after
    // another, starting with the first constant binding.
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
            // In this mode a bone may have no transform of its own, so the constant is compared
            // with the avatar's skeleton pose instead of the scene.
            const int node = kinemo::SkeletonFindNode(avatar.m_AvatarSkeleton.Get(), binding.path);
            const kinemo::SkeletonPose* skeletonPose = avatar.m_AvatarSkeletonPose.Get();
            if (node != -1 && skeletonPose != nullptr && uint32_t(node) < skeletonPose->m_X.size)
                pose = &skeletonPose->m_X[uint32_t(node)];
        }
        float current[4];
        // A channel with no current value to compare does not raise the count. It stays only if a
        // later constant channel differs.
        if (offset + size_t(n) <= set.defaultValues.size() && CurrentChannelValues(binding.channel, transform, pose, current))
        {
            for (int k = 0; k < n; ++k)
                if (std::fabs(current[k] - set.defaultValues[offset + size_t(k)]) >= kTrimTolerance)
                    count = uint32_t(i + 1);
        }
        // Advances even when nothing was compared, or the following channels would be checked
        // against the wrong values.
        offset += size_t(n);
    }
    return count;
}

// Builds the data that evaluation works from. The value description, default values, node table
// and layer flags belong to the result and are freed by DestroyBindingEvaluationData. The avatar,
// controller and animation set are only pointed to, so they must outlive it.
kinemo::EvaluationConstantSet* CreateBindingEvaluationData(BoundBindingSet& bound, const kinemo::ControllerConstant& controller,
                                                           const kinemo::AnimationSet& animationSet, uint32_t valueCount,
                                                           const kinemo::AvatarConstant& avatar)
{
    kinemo::memory::Allocator& allocator = GetAnimationSetAllocator();
    kinemo::EvaluationConstantSet* data = kinemo::NewInAllocator<kinemo::EvaluationConstantSet>(allocator);
    const kinemo::ValueArrayConstant& source = *animationSet.m_OutputValues;
    data->m_OutputValues = kinemo::CopyValueArrayConstant(&source, std::min(valueCount, source.m_ValueArray.size), allocator);
    data->m_DefaultValues = kinemo::CreateValueArray(data->m_OutputValues, allocator);
    const kinemo::Skeleton* skeleton = avatar.m_AvatarSkeleton.Get();
    // One record per skeleton node, bound or not, so the table can be indexed by node directly.
    // Without a skeleton the count is 0, and MapSkeletonToSlots leaves at once.
    bound.transformValueBindingCount = skeleton != nullptr ? skeleton->m_Count : 0;
    data->m_TransformValueBindings =
        kinemo::NewArrayInAllocator<kinemo::NodeValueBinding>(allocator, bound.transformValueBindingCount);
    uint32_t rootMotionID = 0;
    if (avatar.m_RootMotionBoneIndex != -1 && skeleton != nullptr && uint32_t(avatar.m_RootMotionBoneIndex) < skeleton->m_Count)
        rootMotionID = skeleton->m_ID[uint32_t(avatar.m_RootMotionBoneIndex)];
    data->m_LayerRootMotionFlags = kinemo::NewArrayInAllocator<bool>(allocator, controller.m_LayerArray.size, 1);
    for (uint32_t l = 0; l < controller.m_LayerArray.size; ++l)
    {
        // Set when the layer's mask lists the root motion bone with a weight above 0. A layer
        // without a mask keeps false.
        bool flag = false;
        if (const kinemo::SkeletonMask* mask = controller.m_LayerArray[l]->m_SkeletonMask.Get())
            for (const kinemo::SkeletonMaskElement& element : mask->m_Data)
                flag = flag || (element.m_PathHash == rootMotionID && element.m_Weight > 0.0f);
        data->m_LayerRootMotionFlags[l] = flag;
    }
    data->m_AvatarConstant = &avatar;
    data->m_ControllerConstant = &controller;
    data->m_AnimationSet = &animationSet;
    return data;
}

void DestroyBindingEvaluationData(kinemo::EvaluationConstantSet* data)
{
    if (data == nullptr)
        return;
    // The same allocator as in CreateBindingEvaluationData. The members go first, since their
    // pointers are read from the block freed last.
    kinemo::memory::Allocator& allocator = GetAnimationSetAllocator();
    kinemo::DestroyValueArrayConstant(data->m_OutputValues, allocator);
    kinemo::DestroyValueArray(data->m_DefaultValues, allocator);
    for (void* array : {static_cast<void*>(data->m_TransformValueBindings), static_cast<void*>(data->m_LayerRootMotionFlags)})
        if (array != nullptr)
            allocator.Deallocate(array);
    allocator.Deallocate(data);
}

// Fills the table that leads from a skeleton node to its value slots. Each channel has its own
// value array, so slots are counted per channel: position, rotation, position gives position slot
// 0, rotation slot 0 and position slot 1. Only the kept bindings are walked, so a dropped channel
// gets no slot here.
void MapSkeletonToSlots(BoundBindingSet& bound, const AnimationSetBindings& set, const std::vector<TransformPathEntry>& entries,
                        const std::vector<int>& found, const kinemo::AvatarConstant& avatar, TransformPathMode mode)
{
    kinemo::NodeValueBinding* slots = bound.evaluationData->m_TransformValueBindings;
    if (bound.transformValueBindingCount == 0)
        return;
    int32_t counters[4] = {-1, -1, -1, -1};
    for (size_t i = 0; i < bound.transformBindings.size(); ++i)
    {
        const TransformChannelBinding& binding = set.transformBindings[i];
        if (binding.channel < kPositionChannel || binding.channel > kScaleChannel)
            continue;
        // Counted before the node is looked up: a binding whose node is not found still takes up a
        // value, and skipping it would shift the slots of the later ones.
        const int32_t slot = ++counters[binding.channel];
        int node = -1;
        if (mode == kPathsBySkeleton)
            node = found[i] != -1 ? entries[size_t(found[i])].skeletonIndex : -1;
        else
            node = kinemo::SkeletonFindNode(avatar.m_AvatarSkeleton.Get(), binding.path);
        if (node == -1 || uint32_t(node) >= bound.transformValueBindingCount)
            continue;
        kinemo::NodeValueBinding& record = slots[node];
        (binding.channel == kPositionChannel   ? record.position
         : binding.channel == kRotationChannel ? record.rotation
                                               : record.scale) = slot;
    }
}

// Ignores a slot of -1 or one past the array, so callers can pass a node's slots without checking
// which channels are bound.
template<class T>
void SetSlot(kinemo::OffsetArray<T>& array, int32_t slot, const T& value)
{
    if (slot >= 0 && uint32_t(slot) < array.size)
        array[uint32_t(slot)] = value;
}

// Fills the defaults from the current state: transform channels from the bound transforms in scene
// mode, otherwise from the avatar's pose through the node table. Needs the value bindings in place
// and, for the pose, MapSkeletonToSlots done. Controller parameters come last and overwrite what
// was read for their float slots.
void InitializeDefaultValues(BoundBindingSet& bound, const kinemo::AvatarConstant& avatar, bool sceneMode)
{
    kinemo::EvaluationConstantSet& data = *bound.evaluationData;
    kinemo::ValueArray& defaults = *data.m_DefaultValues;
    if (sceneMode)
    {
        int32_t counters[4] = {-1, -1, -1, -1};
        for (const BoundBinding& binding : bound.transformBindings)
        {
            if (binding.kind < kPositionChannel || binding.kind > kScaleChannel)
                continue;
            // Same counting as in MapSkeletonToSlots, so both agree on the slot. A missing
            // transform uses up its slot and leaves that default as created.
            const int32_t slot = ++counters[binding.kind];
            Transform* transform = static_cast<Transform*>(binding.targetObject);
            if (transform == nullptr)
                continue;
            if (binding.kind == kScaleChannel)
                SetSlot(defaults.m_ScaleValues, slot, ToFloat4(transform->GetLocalScale()));
            else if (binding.kind == kRotationChannel)
                SetSlot(defaults.m_QuaternionValues, slot, ToFloat4(transform->GetLocalRotation()));
            else
                SetSlot(defaults.m_PositionValues, slot, ToFloat4(transform->GetLocalPosition()));
        }
    }
    else if (!avatar.m_AvatarSkeleton.IsNull() && !avatar.m_AvatarSkeletonPose.IsNull())
    {
        const kinemo::OffsetArray<kinemo::xform>& pose = avatar.m_AvatarSkeletonPose->m_X;
        for (uint32_t node = 0; node < bound.transformValueBindingCount && node < pose.size; ++node)
        {
            const kinemo::NodeValueBinding& slots = data.m_TransformValueBindings[node];
            SetSlot(defaults.m_PositionValues, slots.position, pose[node].t);
            SetSlot(defaults.m_QuaternionValues, slots.rotation, pose[node].q);
            SetSlot(defaults.m_ScaleValues, slots.scale, pose[node].s);
        }
    }
    // Unbound entries have no object to read from, so they keep the value the array was created
    // with.
    for (uint32_t j = 0; j < bound.floatBindings.size() && j < defaults.m_FloatValues.size; ++j)
        if (bound.floatBindings[j].kind != kGenericUnbound)
            defaults.m_FloatValues[j] = ReadGenericFloat(bound.floatBindings[j]);
    for (uint32_t j = 0; j < bound.objectReferenceBindings.size() && j < defaults.m_IntValues.size; ++j)
        if (bound.objectReferenceBindings[j].kind != kGenericUnbound)
            defaults.m_IntValues[j] = ReadGenericObjectReference(bound.objectReferenceBindings[j]);
    // The controller's default parameter values go to the float slots of the parameter curves.
    const kinemo::AnimationSet& animationSet = *data.m_AnimationSet;
    const kinemo::ValueArrayConstant* parameters = data.m_ControllerConstant->m_Values.Get();
    const kinemo::ValueArray* parameterDefaults = data.m_ControllerConstant->m_DefaultValues.Get();
    if (parameters == nullptr || parameterDefaults == nullptr)
        return;
    for (uint32_t p = 0; p < animationSet.m_ParameterCount && p < parameters->m_ValueArray.size; ++p)
    {
        // A negative index means that no curve drives this parameter.
        const int32_t floatIndex = animationSet.m_ParameterMap[p];
        if (floatIndex < 0 || uint32_t(floatIndex) >= defaults.m_FloatValues.size)
            continue;
        const kinemo::ValueConstant& parameter = parameters->m_ValueArray[p];
        // Whatever its type, the parameter ends up in a float: an integer 3 becomes 3.0, and a set
        // bool or trigger 1.0. A type or index that none of the branches accept writes 0.
        float value = 0.0f;
        if (parameter.m_Type == kinemo::kFloatValue && parameter.m_Index < parameterDefaults->m_FloatValues.size)
            value = parameterDefaults->m_FloatValues[parameter.m_Index];
        else if (parameter.m_Type == kinemo::kIntValue && parameter.m_Index < parameterDefaults->m_IntValues.size)
            value = float(parameterDefaults->m_IntValues[parameter.m_Index]);
        else if ((parameter.m_Type == kinemo::kBoolValue || parameter.m_Type == kinemo::kTriggerValue) &&
                 parameter.m_Index < parameterDefaults->m_BoolValues.size)
            value = parameterDefaults->m_BoolValues[parameter.m_Index] ? 1.0f : 0.0f;
        defaults.m_FloatValues[uint32_t(floatIndex)] = value;
    }
}

// Shared by both ways of binding, which differ only in how a path leads to a transform; that step
// comes in as a function with its context. The results have the same size and order as the set's
// lists, and an entry whose path leads nowhere stays a default binding.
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

// To be called once the binding lists are filled, as it registers only the targets present at that
// moment.
void WatchBoundTargets(BoundBindingSet& bound)
{
    for (auto* bindings : {&bound.transformBindings, &bound.floatBindings, &bound.objectReferenceBindings})
        for (const BoundBinding& binding : *bindings)
            Watch(bound.watched, binding.targetObject, &OnBoundTargetDestroyed, &bound);
}

// Context for the two lookups below. It points at the binder's local entry list, so it is valid
// only during the binding call.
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

// Goes from path to skeleton node to transform. The entries were collected by name ID, so this
// match relies on the name ID array having the same order as the skeleton's nodes. A path outside
// the skeleton, or a bone without a transform, gives null.
Transform* FindByNode(const void* context, uint32_t path)
{
    const EntryLookup& lookup = *static_cast<const EntryLookup*>(context);
    const int node = kinemo::SkeletonFindNode(lookup.avatar->m_AvatarSkeleton.Get(), path);
    if (node == -1)
        return nullptr;
    for (const TransformPathEntry& entry : *lookup.entries)
        if (entry.skeletonIndex == node)
            return entry.transform;
    return nullptr;
}

// Writes one value, either through the ordinary setters or through the deferred ones, whose
// changes are sent later by SendPendingTransformChanges. Callers pass hasUITransform, so a single
// bound RectTransform switches the whole set to the setters.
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
        // Evaluated rotations may not be of unit length, so they are normalized before they reach
        // the transform.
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
            // Goes with the deferred scale write only and must come after it, so that the new
            // scale is in place.
            transform.UpdateScaleType();
        }
    }
}

// Returns a pointer into the value arrays, or null when the slot is -1 or out of range, which
// callers take as nothing to write.
const kinemo::float4* ChannelValue(const kinemo::ValueArray& values, int channel, int32_t slot)
{
    const kinemo::OffsetArray<kinemo::float4>& array = channel == kPositionChannel   ? values.m_PositionValues
                                                       : channel == kRotationChannel ? values.m_QuaternionValues
                                                                                     : values.m_ScaleValues;
    return slot >= 0 && uint32_t(slot) < array.size ? &array[uint32_t(slot)] : nullptr;
}
}

void CollectTransformPaths(Transform& root, std::vector<TransformPathEntry>& entries, const kinemo::AvatarConstant& avatar,
                           TransformPathMode mode)
{
    // The root's path is empty, so its hash starts at 0, and a binding with path 0 finds the root
    // itself.
    CollectPaths(root, 0, true, entries, avatar, mode);
}

// Finds the transforms of the human bones and of the first bone's ancestors. Wanted nodes are
// first marked as pending, then the hierarchy's entries fill the marks, and marks left over become
// null. Other nodes stay null and are not written. The caller owns the result and frees it with
// DestroySkeletonTransformBindings.
SkeletonTransformBindings* BindSkeletonTransforms(Transform& root, const kinemo::AvatarConstant& avatar)
{
    std::vector<TransformPathEntry> entries;
    CollectTransformPaths(root, entries, avatar, kPathsBySkeleton);
    SkeletonTransformBindings* bindings = new SkeletonTransformBindings();
    const kinemo::Skeleton* skeleton = avatar.m_AvatarSkeleton.Get();
    bindings->nodes.assign(skeleton != nullptr ? skeleton->m_Count : 0, nullptr);
    auto pend = [&](int32_t node) {
        if (node >= 0 && size_t(node) < bindings->nodes.size())
            bindings->nodes[size_t(node)] = kPendingSkeletonSlot;
    };
    const auto& human = avatar.m_HumanSkeletonIndexArray;
    if (!human.empty() && skeleton != nullptr)
    {
        // The first human bone and every ancestor of it, guarding against parent cycles.
        int32_t node = human[0];
        // With human[0] at node 2, whose parent is 1 and grandparent 0, this marks 2, 1 and 0,
        // then stops at the root's negative parent. A first bone of -1 marks nothing.
        for (uint32_t steps = 0; node >= 0 && uint32_t(node) < skeleton->m_Count && steps <= skeleton->m_Count; ++steps)
        {
            pend(node);
            node = skeleton->m_Node[uint32_t(node)].m_ParentId;
        }
        for (int32_t bone : human)
            if (bone != -1)
                pend(bone);
    }
    for (const TransformPathEntry& entry : entries)
    {
        // Only a pending node is filled, so the first transform found for a node keeps it, even if
        // a later entry has the same index.
        if (entry.skeletonIndex >= 0 && size_t(entry.skeletonIndex) < bindings->nodes.size() &&
            bindings->nodes[size_t(entry.skeletonIndex)] == kPendingSkeletonSlot)
        {
            bindings->nodes[size_t(entry.skeletonIndex)] = entry.transform;
            // Tells SendBoundTransformChanges that there are changes to send even when no
            // transform channel is bound.
            bindings->changeBits = 3;
        }
    }
    // Has to happen before the loop below: the marker is not a real object, and Watch would
    // register an event on it.
    for (Transform*& node : bindings->nodes)
        if (node == kPendingSkeletonSlot)
            node = nullptr;
    for (Transform* node : bindings->nodes)
        Watch(bindings->watched, node, &OnSkeletonTargetDestroyed, bindings);
    return bindings;
}

// For a hierarchy that keeps only some of its bones as objects: pairs the root's direct children
// with the skeleton pose entry each one follows. The caller owns the result.
SkeletonTransformBindings* BindExposedTransforms(Transform& root, const kinemo::AvatarConstant& avatar)
{
    std::vector<TransformPathEntry> entries;
    CollectTransformPaths(root, entries, avatar, kPathsByNameIDs);
    SkeletonTransformBindings* bindings = new SkeletonTransformBindings();
    for (const TransformPathEntry& entry : entries)
    {
        // Deeper descendants are left out, so they move only along with their parents.
        if (entry.transform->GetParent() != &root)
            continue;
        SkeletonTransformBindings::Exposed exposed{entry.transform, entry.skeletonIndex, entry.skeletonIndex};
        // A skinned renderer's object follows its mesh's root bone.
        auto* renderer = static_cast<SkinnedMeshRenderer*>(
            entry.transform->GetGameObject().QueryComponentImplementation(kClassSkinnedMeshRenderer));
        Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
        // A hash of 0 stands for no root bone. If the bone isn't in the skeleton either, the child
        // keeps the index found by its own path.
        if (mesh != nullptr && mesh->GetRootBoneNameHash() != 0)
        {
            const int node = kinemo::SkeletonFindNode(avatar.m_AvatarSkeleton.Get(), mesh->GetRootBoneNameHash());
            if (node != -1)
                exposed.poseIndex = node;
        }
        // Children that match neither a name ID nor a root bone are not driven and keep their own
        // placement.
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
    // The callbacks hold a pointer to this structure, so they must be removed before it is
    // deleted. Destroyed objects have already left the list.
    for (Object* object : bindings->watched)
        RemoveObjectEvent(object, &OnSkeletonTargetDestroyed, bindings);
    delete bindings;
}

// Binds a set when the bones exist as transforms. Paths are resolved once and reused for trimming,
// binding and the node table. The order matters: bindings first, then the evaluation data, then
// the node table stored in it, and the default values last, since they read the bound targets. The
// caller owns the result.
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
    // True only when trimming was allowed and left no constant channel, including when the set had
    // none to begin with.
    bound->constantsMatchScene = allowTrim && kept == set.animatedTransformCount;
    bound->transformBindings.resize(kept);
    int32_t counters[4] = {-1, -1, -1, -1};
    for (uint32_t i = 0; i < kept; ++i)
    {
        const uint32_t channel = set.transformBindings[i].channel;
        // The slot counts even when the transform is missing, in step with MapSkeletonToSlots and
        // WriteTransformBindings.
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
        // The root's slots are remembered separately, so WriteRootTransformBindings can write them
        // without going through the bindings.
        if (transform == &root)
            (channel == kPositionChannel   ? bound->rootPositionSlot
             : channel == kRotationChannel ? bound->rootRotationSlot
                                           : bound->rootScaleSlot) = slot;
    }
    EntryLookup lookup{&entries, &avatar};
    BindValueBindings(*bound, set, &FindByPath, &lookup);

    // Each dropped binding takes one value off the total: 40 values and 12 transform bindings with
    // 10 kept leave 38.
    const uint32_t dropped = uint32_t(set.transformBindings.size()) - kept;
    const uint32_t total = set.animationSet->m_OutputValues->m_ValueArray.size;
    bound->evaluationData = CreateBindingEvaluationData(*bound, controller, *set.animationSet, total - dropped, avatar);
    MapSkeletonToSlots(*bound, set, entries, found, avatar, kPathsBySkeleton);
    WatchBoundTargets(*bound);
    InitializeDefaultValues(*bound, avatar, true);
    return bound;
}

// Binds a set when bones may have no transform: transform channels reach the skeleton through the
// node table, and only float and object reference bindings get scene targets. Trimming and the
// defaults use the avatar's pose in place of the scene.
BoundBindingSet* BindAnimatorOptimized(const AnimationSetBindings& set, Transform& root, const kinemo::AvatarConstant& avatar,
                                       const kinemo::ControllerConstant& controller, bool allowTrim)
{
    std::vector<TransformPathEntry> entries;
    CollectTransformPaths(root, entries, avatar, kPathsByNameIDs);
    // Stays at -1 throughout. In this mode the trimming and the node table look up the binding's
    // path in the skeleton instead.
    std::vector<int> found(set.transformBindings.size(), -1);
    const uint32_t kept = allowTrim ? TrimConstantTransformBindings(set, entries, found, avatar, kPathsByNameIDs)
                                    : uint32_t(set.transformBindings.size());
    BoundBindingSet* bound = new BoundBindingSet();
    bound->constantsMatchScene = allowTrim && kept == set.animatedTransformCount;
    EntryLookup lookup{&entries, &avatar};
    BindValueBindings(*bound, set, &FindByNode, &lookup);

    const uint32_t dropped = uint32_t(set.transformBindings.size()) - kept;
    const uint32_t total = set.animationSet->m_OutputValues->m_ValueArray.size;
    bound->evaluationData = CreateBindingEvaluationData(*bound, controller, *set.animationSet, total - dropped, avatar);
    // The skeleton table maps the kept channels, though none is bound to a transform here.
    bound->transformBindings.resize(kept);
    for (uint32_t i = 0; i < kept; ++i)
        bound->transformBindings[i].kind = int32_t(set.transformBindings[i].channel);
    MapSkeletonToSlots(*bound, set, entries, found, avatar, kPathsByNameIDs);
    // The list was needed only for MapSkeletonToSlots to count slots. Emptied, it gives
    // WriteTransformBindings nothing to write.
    bound->transformBindings.clear();
    WatchBoundTargets(*bound);
    InitializeDefaultValues(*bound, avatar, false);
    return bound;
}

void DestroyBoundBindingSet(BoundBindingSet* set)
{
    if (set == nullptr)
        return;
    // Callbacks go first, as they would otherwise reach into the deleted set. The evaluation data
    // is owned by the set and is freed with it.
    for (Object* object : set->watched)
        RemoveObjectEvent(object, &OnBoundTargetDestroyed, set);
    DestroyBindingEvaluationData(set->evaluationData);
    delete set;
}

// Writes position and rotation but not scale. The writes are deferred, so
// SendBoundTransformChanges has to follow once the pose is complete.
void WriteSkeletonLocalPose(SkeletonTransformBindings& bindings, const kinemo::SkeletonPose& localPose)
{
    // Node 0 is the root, left to root motion.
    for (uint32_t node = 1; node < bindings.nodes.size() && node < localPose.m_X.size; ++node)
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
        // Counted before the skip test, because a skipped or missing transform still owns its
        // value. Otherwise every later binding of that channel would receive its neighbour's
        // value.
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
    // Indexed by channel number, with an unused first element, so the loop can go from position to
    // scale directly.
    const int32_t slots[] = {-1, set.rootPositionSlot, set.rootRotationSlot, set.rootScaleSlot};
    for (int channel = kPositionChannel; channel <= kScaleChannel; ++channel)
        if (slots[channel] != -1)
            if (const kinemo::float4* value = ChannelValue(values, channel, slots[channel]))
                WriteChannel(root, channel, *value, set.hasUITransform);
    // Sends the deferred root changes at once instead of waiting for SendBoundTransformChanges.
    root.SendPendingTransformChanges();
}

// Expects the global pose, unlike WriteSkeletonLocalPose, and sets position and rotation together
// directly, not deferred. An index outside the pose is skipped, and scale is not written.
void WriteExposedTransforms(SkeletonTransformBindings& bindings, const kinemo::SkeletonPose& globalPose)
{
    for (const SkeletonTransformBindings::Exposed& exposed : bindings.exposed)
    {
        if (exposed.transform == nullptr || exposed.poseIndex < 0 || uint32_t(exposed.poseIndex) >= globalPose.m_X.size)
            continue;
        const kinemo::xform& x = globalPose.m_X[uint32_t(exposed.poseIndex)];
        exposed.transform->SetPositionAndRotation(ToVector3(x.t), NormalizedRotation(x.q));
    }
}

// To be called after the writers, so one pass from the root covers all their deferred changes.
// When neither the set nor the skeleton has bound a transform, the pass is saved.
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
        // The previous object's run is over, so it is notified before the new target replaces it.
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
    // Binding and value share the index, and the shorter list ends the loop. An object is notified
    // only if the write returns true.
    for (uint32_t j = 0; j < set.floatBindings.size() && j < values.m_FloatValues.size; ++j)
    {
        const BoundBinding& binding = set.floatBindings[j];
        if (binding.kind != kGenericUnbound && WriteGenericFloat(binding, values.m_FloatValues[j]))
            batch.Changed(binding.targetObject);
    }
    // The last run has no following target to trigger its notification.
    batch.Flush();
}

void WriteObjectReferenceBindings(BoundBindingSet& set, const kinemo::ValueArray& values)
{
    NotificationBatch batch;
    // Works as WriteFloatBindings does, but the references travel in the integer values.
    for (uint32_t j = 0; j < set.objectReferenceBindings.size() && j < values.m_IntValues.size; ++j)
    {
        const BoundBinding& binding = set.objectReferenceBindings[j];
        if (binding.kind != kGenericUnbound && WriteGenericObjectReference(binding, values.m_IntValues[j]))
            batch.Changed(binding.targetObject);
    }
    batch.Flush();
}
