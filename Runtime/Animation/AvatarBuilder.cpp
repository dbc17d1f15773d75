// Building avatars from transform hierarchies and human descriptions.
#include "Runtime/Animation/AvatarBuilder.h"

#include <map>
#include <zlib.h>
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/Animation/Kinemo/HumanRig.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Scene/TransformPathLookups.h"

namespace
{
using namespace kinemo;

// 30 * 1024, the block size of the temporary allocator in BuildAvatar. Everything a build creates
// lives there until SetAvatarConstant has copied it.
const uint32_t kBuildBlockSize = 30720;

// The zlib checksum of the string's bytes without the terminator. It is case sensitive, and the
// same text gives the same ID wherever it is hashed.
uint32_t Crc32(const std::string& text)
{
    return uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(text.c_str()), uInt(text.size())));
}

// emplace keeps the first path stored under a hash. Two siblings of the same name, both "A/B",
// therefore share one ID and one table entry.
uint32_t RegisterTransformPath(Avatar::TOSMap& table, const std::string& path)
{
    const uint32_t hash = Crc32(path);
    table.emplace(hash, path);
    return hash;
}

xform LocalXform(Transform& transform)
{
    const Vector3f& p = transform.GetLocalPosition();
    const Quaternionf& q = transform.GetLocalRotation();
    const Vector3f& s = transform.GetLocalScale();
    xform x;
    // Padding differs by part: translation has w = 0 and scale has w = 1. The rest pose written in
    // BuildAvatar uses the same padding.
    x.t = float4{p.x, p.y, p.z, 0.0f};
    x.q = float4{q.x, q.y, q.z, q.w};
    x.s = float4{s.x, s.y, s.z, 1.0f};
    return x;
}

// Pose slot i belongs to transform i, so the pose must come from a skeleton with at least as many
// nodes as the list has entries.
void ReadTransformPose(SkeletonPose& pose, const NamedTransforms& transforms)
{
    for (size_t i = 0; i < transforms.size(); ++i)
        pose.m_X[uint32_t(i)] = LocalXform(*transforms[i].transform);
}

// Climbs from the node and marks up to and including stopNode. With parents {-1, 0, 1, 2}, node 3
// and stop 1, it marks 3, 2 and 1 but not 0. If stopNode is no ancestor, the climb ends at a root.
// It terminates because BuildAvatar keeps each parent's index below its child's.
void MarkAncestors(const Skeleton& skeleton, std::vector<bool>& bits, int32_t node, int32_t stopNode)
{
    bits[uint32_t(node)] = true;
    while (node != stopNode)
    {
        node = skeleton.m_Node[uint32_t(node)].m_ParentId;
        if (node < 0)
            return;
        bits[uint32_t(node)] = true;
    }
}

std::string LastComponent(const std::string& path)
{
    // "A/B/C" gives "C", and a path without a slash is returned whole.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The pointer leads into the vector, so it holds only until the list is changed.
const NamedTransform* FindNamedTransform(const NamedTransforms& transforms, const std::string& name)
{
    const int index = FindNamedTransformIndex(transforms, name);
    return index >= 0 ? &transforms[size_t(index)] : nullptr;
}

// Takes a range and not a vector, so that the duplicate check can search just the entries behind
// the current one.
const ::HumanBone* FindHumanBoneByBoneName(const ::HumanBone* begin, const ::HumanBone* end, const std::string& name)
{
    for (const ::HumanBone* bone = begin; bone != end; ++bone)
        if (bone->boneName == name)
            return bone;
    return nullptr;
}

Transform* GetHumanBoneTransform(int bone, const HumanDescription& description, const NamedTransforms& transforms,
                                 const std::vector<std::string>& boneNames)
{
    // Two lookups in a row: the human name gives the description entry, whose bone name then gives
    // the transform. A miss in either yields null, which callers read as an unmapped bone.
    const ::HumanBone* human = FindHumanBoneByHumanName(description.human, boneNames[size_t(bone)]);
    if (human == nullptr)
        return nullptr;
    const NamedTransform* entry = FindNamedTransform(transforms, human->boneName);
    return entry != nullptr ? entry->transform : nullptr;
}

const char* TransformName(Transform& transform) { return transform.GetGameObject().GetName(); }

void ApplyBoneLimit(const Human& human, const int32_t* indices, bool present, const ::HumanBone* bone, int index)
{
    // Bones that are absent from the hand or body, not described, without a node or left at their
    // defaults keep the limits they already have.
    if (!present || bone == nullptr || indices[index] == -1 || !bone->limit.modified)
        return;
    Skeleton& skeleton = *human.m_Skeleton;
    // The limit sits in the axes and not in the node. Nodes that merely connect mapped bones have
    // no axes, and so nothing to write.
    const int32_t axes = skeleton.m_Node[uint32_t(indices[index])].m_AxesId;
    if (axes == -1)
        return;
    // Descriptions hold degrees and the rig holds radians: the factor is pi / 180, so a limit of
    // 90 becomes about 1.5708.
    const float toRadians = 0.017453292f;
    const HumanLimit& limit = bone->limit;
    Limit& target = skeleton.m_AxesArray[uint32_t(axes)].m_Limit;
    target.m_Min = float4{limit.min.x * toRadians, limit.min.y * toRadians, limit.min.z * toRadians, 0.0f};
    target.m_Max = float4{limit.max.x * toRadians, limit.max.y * toRadians, limit.max.z * toRadians, 0.0f};
}

// The human part of a build (steps H1 to H13), from the avatar skeleton and its global pose.
Human* BuildHuman(const HumanDescription& description, const NamedTransforms& transforms, const Skeleton& avatarSkeleton,
                  const SkeletonPose& globalPose, memory::Allocator& allocator, std::string& message)
{
    const uint32_t count = uint32_t(transforms.size());
    // Three tables parallel to the transform list. Each entry is the bone number within the body
    // or that hand, or -1 when the transform plays no part there.
    std::vector<int32_t> body(count, -1), left(count, -1), right(count, -1);
    auto map = [&](std::vector<int32_t>& nodes, int bones, std::string (*name)(int), int& matches) {
        for (int b = 0; b < bones; ++b)
        {
            // Goes from bone number to human name to description entry, then marks each transform
            // bearing that entry's bone name. If body bone 0 is described as "pelvis" and
            // transform 4 has that name, body[4] becomes 0 and matches goes up by one.
            const ::HumanBone* bone = FindHumanBoneByHumanName(description.human, name(b));
            if (bone == nullptr)
                continue;
            for (uint32_t i = 0; i < count; ++i)
                if (transforms[i].name == bone->boneName)
                    nodes[i] = b, ++matches;
        }
    };
    int bodyMatches = 0, leftMatches = 0, rightMatches = 0;
    map(body, HumanTrait::GetBodyBoneCount(), &HumanTrait::GetBodyBoneName, bodyMatches);
    map(left, HumanTrait::GetHandBoneCount(), &HumanTrait::GetLeftHandBoneName, leftMatches);
    map(right, HumanTrait::GetHandBoneCount(), &HumanTrait::GetRightHandBoneName, rightMatches);

    int32_t hips = -1;
    uint32_t mappedNodes = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        hips = body[i] == 0 ? int32_t(i) : hips;
        // Sizes the axes array. A node found in several tables counts more than once here but
        // takes one slot below, so the count is enough in any case.
        mappedNodes += (body[i] != -1) + (left[i] != -1) + (right[i] != -1);
    }
    // Duplicate names can make the last Hips-named transform one without a
    // collected parent; the mapping has no body root then.
    const int32_t hipsParent = hips >= 0 ? avatarSkeleton.m_Node[uint32_t(hips)].m_ParentId : -1;
    // One test covers both failures: no transform mapped to Hips, and Hips without a parent among
    // the collected transforms. The human skeleton needs that parent as its node 0.
    if (hipsParent < 0)
    {
        message = FormatString("Hips bone '%s' must have a parent", hips >= 0 ? transforms[uint32_t(hips)].name.c_str() : "");
        return nullptr;
    }
    // The human skeleton takes the mapped nodes plus those lying between them and the hips, so
    // that no parent link is broken by an unmapped transform in the middle of a limb.
    std::vector<bool> marked(count, false);
    for (uint32_t i = 0; i < count; ++i)
        for (const std::vector<int32_t>* nodes : {&body, &left, &right})
            if ((*nodes)[i] != -1)
                MarkAncestors(avatarSkeleton, marked, int32_t(i), hips);
    uint32_t markedCount = 0;
    for (uint32_t i = 0; i < count; ++i)
        markedCount += marked[i] ? 1 : 0;

    // The extra node is the hips' parent at index 0, so 20 marked nodes make a skeleton of 21. It
    // carries no axes.
    Skeleton* skeleton = CreateSkeleton(1 + markedCount, mappedNodes, allocator);
    skeleton->m_ID[0] = avatarSkeleton.m_ID[uint32_t(hipsParent)];
    skeleton->m_Node[0].m_ParentId = -1;
    skeleton->m_Node[0].m_AxesId = -1;
    // l is the next human node and axes the next free slot in the axes array. Avatar nodes are
    // visited in index order, in which parents come first, so a parent's ID is already written
    // when its child looks it up.
    uint32_t l = 1, axes = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!marked[i])
            continue;
        skeleton->m_ID[l] = avatarSkeleton.m_ID[i];
        const int32_t parent = avatarSkeleton.m_Node[i].m_ParentId;
        // Indices differ between the two skeletons, so the parent is translated through its path
        // ID. For the hips this leads to node 0, which was given the ID of the hips' parent.
        skeleton->m_Node[l].m_ParentId = parent >= 0 ? SkeletonFindNode(skeleton, avatarSkeleton.m_ID[uint32_t(parent)]) : -1;
        // A node reached through a parent outside the marked set would point
        // past itself; such a node is a root of the human skeleton.
        if (skeleton->m_Node[l].m_ParentId >= int32_t(l))
            skeleton->m_Node[l].m_ParentId = 0;
        const bool mapped = body[i] != -1 || left[i] != -1 || right[i] != -1;
        // The counter moves on just for mapped nodes, which keeps the slots dense. Connecting
        // nodes get -1, the value ApplyBoneLimit tests for.
        skeleton->m_Node[l].m_AxesId = mapped ? int32_t(axes++) : -1;
        ++l;
    }

    SkeletonPose* pose = CreateSkeletonPose(*skeleton, allocator);
    SkeletonPose* global = CreateSkeletonPose(*skeleton, allocator);
    Human* human = CreateHuman(skeleton, pose, 0, skeleton->m_AxesArray.size, allocator);
    // A hand exists only if at least one of its finger bones matched a transform. Pointer and flag
    // are set from the same count, so they agree.
    Hand* leftHand = leftMatches > 0 ? CreateHand(allocator) : nullptr;
    Hand* rightHand = rightMatches > 0 ? CreateHand(allocator) : nullptr;
    human->m_LeftHand.Set(leftHand);
    human->m_RightHand.Set(rightHand);
    human->m_HasLeftHand = leftMatches > 0;
    human->m_HasRightHand = rightMatches > 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        // Translates each transform to its human node by ID and records it under its bone number.
        // Mapped transforms were all marked above, so they have a node in this skeleton. Where
        // duplicate names map two transforms to one bone, the later one stays.
        const int32_t node = SkeletonFindNode(skeleton, avatarSkeleton.m_ID[i]);
        if (body[i] != -1)
            human->m_HumanBoneIndex[uint32_t(body[i])] = node;
        if (leftHand != nullptr && left[i] != -1)
            leftHand->m_HandBoneIndex[uint32_t(left[i])] = node;
        if (rightHand != nullptr && right[i] != -1)
            rightHand->m_HandBoneIndex[uint32_t(right[i])] = node;
    }
    human->m_ArmTwist = description.armTwist;
    human->m_ForeArmTwist = description.foreArmTwist;
    human->m_UpperLegTwist = description.upperLegTwist;
    human->m_LegTwist = description.legTwist;
    human->m_ArmStretch = description.armStretch;
    human->m_LegStretch = description.legStretch;
    human->m_FeetSpacing = description.feetSpacing;

    // Global transforms are carried over by path ID, since the human skeleton has fewer nodes and
    // other indices.
    SkeletonPoseCopyByID(avatarSkeleton, globalPose, *skeleton, *global);
    // Node 0 is reset after the copy, which would otherwise leave the global transform of the
    // hips' parent in it. The setup calls below read this pose, so the reset has to come before
    // them.
    global->m_X[0] = xform();
    HumanAdjustMass(*human);
    HumanSetupAxes(*human, *global);
    HumanSetupCollisions(*human, *global);
    // The last argument tells the sides apart: true for the left hand, false for the right.
    if (leftHand != nullptr)
        HandSetupAxes(*leftHand, *global, *skeleton, true);
    if (rightHand != nullptr)
        HandSetupAxes(*rightHand, *global, *skeleton, false);

    // The description's limits are written after the axis setup, so that the setup cannot
    // overwrite them. Body and hand bones share the one axes array of the human skeleton and
    // differ in the index table that leads to it.
    for (int b = 0; b < HumanTrait::GetBodyBoneCount(); ++b)
        ApplyBoneLimit(*human, human->m_HumanBoneIndex.data, true,
                       FindHumanBoneByHumanName(description.human, HumanTrait::GetBodyBoneName(b)), b);
    for (int b = 0; b < HumanTrait::GetHandBoneCount(); ++b)
    {
        if (leftHand != nullptr)
            ApplyBoneLimit(*human, leftHand->m_HandBoneIndex.data, human->m_HasLeftHand,
                           FindHumanBoneByHumanName(description.human, HumanTrait::GetLeftHandBoneName(b)), b);
        if (rightHand != nullptr)
            ApplyBoneLimit(*human, rightHand->m_HandBoneIndex.data, human->m_HasRightHand,
                           FindHumanBoneByHumanName(description.human, HumanTrait::GetRightHandBoneName(b)), b);
    }
    // The rig lives in the caller's allocator, so nobody deletes it on its own.
    return human;
}
}

// An exact, case-sensitive search in collection order. With duplicate names the transform met
// first in the depth-first walk is returned, and -1 means none.
int FindNamedTransformIndex(const NamedTransforms& transforms, const std::string& name)
{
    for (size_t i = 0; i < transforms.size(); ++i)
        if (transforms[i].name == name)
            return int(i);
    return -1;
}

// The result points into the given vector and must not outlive it or a change to it.
const ::HumanBone* FindHumanBoneByHumanName(const std::vector<::HumanBone>& bones, const std::string& name)
{
    for (const ::HumanBone& bone : bones)
        if (bone.humanName == name)
            return &bone;
    return nullptr;
}

namespace AvatarBuilder
{
void CollectTransforms(Transform& root, NamedTransforms& transforms, const std::vector<std::string>& filter)
{
    // The starting path is measured from the top of the hierarchy, so the collected paths include
    // the ancestors of root when root lies lower down.
    std::string path = CalculateTransformPath(&root, &root.GetRoot());
    struct Walk
    {
        NamedTransforms& transforms;
        const std::vector<std::string>& filter;
        // One string is shared by the whole walk and always holds the path of the transform being
        // visited.
        std::string& path;
        void Visit(Transform& transform)
        {
            const std::string name = TransformName(transform);
            bool wanted = filter.empty();
            // The filter compares plain names, not paths, so each transform with a listed name is
            // taken wherever it stands.
            for (const std::string& entry : filter)
                wanted = wanted || entry == name;
            if (wanted)
                transforms.push_back(NamedTransform{name, path, &transform});
            // Children are visited even when the transform itself was not wanted, so an unlisted
            // node does not hide listed ones below it. Parents are added before their children, an
            // order the skeleton build depends on.
            for (int i = 0; i < transform.GetChildrenCount(); ++i)
            {
                Transform* child = transform.GetChild(i);
                if (child == nullptr)
                    continue;
                // The length is remembered and restored around the visit: "A" grows to "A/B" for
                // the child and is cut back to one character, ready for the next sibling.
                const size_t length = path.size();
                AppendTransformPath(path, TransformName(*child));
                Visit(*child);
                path.resize(length);
            }
        }
    };
    Walk{transforms, filter, path}.Visit(root);
}

std::string CheckHumanDescription(const HumanDescription& description)
{
    // Looks at the description alone; whether the named transforms exist is tested later by
    // ValidateHumanMapping.
    for (int b = 0; b < HumanTrait::GetBodyBoneCount(); ++b)
        if (HumanTrait::RequiredBone(b) && FindHumanBoneByHumanName(description.human, HumanTrait::GetBodyBoneName(b)) == nullptr)
            return FormatString("Required human bone '%s' not found", HumanTrait::GetBodyBoneName(b).c_str());
    const std::vector<::HumanBone>& bones = description.human;
    for (size_t i = 0; i < bones.size(); ++i)
    {
        if (bones[i].boneName.empty())
            continue;
        // Starting at i + 1 compares each pair once and keeps an entry from matching itself.
        for (size_t k = i + 1; k < bones.size(); ++k)
            if (bones[k].humanName == bones[i].humanName)
                return FormatString("Found duplicate human bone '%s' with transform '%s' and '%s'", bones[i].humanName.c_str(),
                                    bones[k].boneName.c_str(), bones[i].boneName.c_str());
    }
    // The reverse test: one transform may not serve two human bones, since each table in
    // BuildHuman holds a single bone number per transform.
    for (size_t j = 0; j < bones.size(); ++j)
    {
        if (bones[j].boneName.empty())
            continue;
        if (const ::HumanBone* later =
                FindHumanBoneByBoneName(bones.data() + j + 1, bones.data() + bones.size(), bones[j].boneName))
            return FormatString("Found duplicate transform '%s' for human bone '%s' and '%s'", bones[j].boneName.c_str(),
                                later->humanName.c_str(), bones[j].humanName.c_str());
    }
    return std::string();
}

std::string ValidateHumanMapping(const HumanDescription& description, const NamedTransforms& transforms)
{
    const std::vector<std::string> names = HumanTrait::GetBoneNames();
    for (int b = 0; b < HumanTrait::GetBodyBoneCount(); ++b)
    {
        if (!HumanTrait::RequiredBone(b))
            continue;
        const ::HumanBone* bone = FindHumanBoneByHumanName(description.human, names[size_t(b)]);
        if (bone == nullptr)
            return FormatString("Required human bone '%s' not found", names[size_t(b)].c_str());
        // The list has already been filtered, so a required bone that exists in the hierarchy but
        // is missing from the skeleton list fails here too.
        if (FindNamedTransform(transforms, bone->boneName) == nullptr)
            return FormatString("Transform '%s' for human bone '%s' not found", bone->boneName.c_str(), names[size_t(b)].c_str());
    }
    if (Transform* hips = GetHumanBoneTransform(0, description, transforms, names))
    {
        Transform* parent = hips->GetParent();
        if (parent == nullptr)
            return FormatString("Hips bone '%s' must have a parent", TransformName(*hips));
        // BuildHuman makes the hips' parent its root node, so the parent has to be among the
        // collected transforms and not merely in the scene.
        if (FindNamedTransform(transforms, TransformName(*parent)) == nullptr)
            return FormatString("Hips bone parent '%s' must be included in the HumanDescription Skeleton",
                                TransformName(*parent));
    }
    for (int p = 0; p < HumanTrait::kBoneCount; ++p)
    {
        Transform* t = GetHumanBoneTransform(p, description, transforms, names);
        if (t == nullptr)
            continue;
        // Optional bones are skipped on the way up, because they may be unmapped. If the parent of
        // p is optional and its grandparent is required, the transform of p is checked against
        // that of the grandparent.
        int a = HumanTrait::GetParentBone(p);
        while (a != -1 && !HumanTrait::RequiredBone(a))
            a = HumanTrait::GetParentBone(a);
        // No required bone lies above this one, so there is nothing to compare with.
        if (a == -1)
            continue;
        Transform* at = GetHumanBoneTransform(a, description, transforms, names);
        if (at != nullptr && !IsChildOrSameTransform(*t, *at))
            return FormatString("Transform '%s' is not an ancestor of '%s'", TransformName(*at), TransformName(*t));
    }
    return std::string();
}

std::string CollectAndValidate(GameObject& gameObject, const HumanDescription& description, int32_t avatarType,
                               bool restrictToSkeleton, NamedTransforms& transforms)
{
    // Cleared first, so an early return leaves the caller an empty list and no remains of an
    // earlier call.
    transforms.clear();
    if (avatarType == 3)
    {
        std::string message = CheckHumanDescription(description);
        if (!message.empty())
            return message;
    }
    Transform* root = static_cast<Transform*>(gameObject.QueryTransform());
    // An object without a transform yields an empty list and no message. A human build then stops
    // in BuildHuman, where no hips can be found.
    if (root == nullptr)
        return std::string();
    // The first walk ignores the filter, so that Hips or the root motion transform is looked for
    // in the whole hierarchy.
    NamedTransforms full;
    CollectTransforms(*root, full, {});
    if (avatarType == 3)
    {
        const std::vector<std::string> names = HumanTrait::GetBoneNames();
        if (GetHumanBoneTransform(0, description, full, names) == nullptr)
        {
            const ::HumanBone* hips = FindHumanBoneByHumanName(description.human, "Hips");
            return FormatString("Transform '%s' for human bone '%s' not found", hips != nullptr ? hips->boneName.c_str() : "",
                                "Hips");
        }
    }
    else if (avatarType == 2 && !description.rootMotionBoneName.empty() &&
             FindNamedTransform(full, description.rootMotionBoneName) == nullptr)
        return FormatString("Cannot find root motion transform '%s'", description.rootMotionBoneName.c_str());
    // Stays empty unless the build is restricted, and an empty filter collects everything.
    std::vector<std::string> filter;
    if (restrictToSkeleton)
        for (const SkeletonBone& bone : description.skeleton)
            filter.push_back(bone.name);
    CollectTransforms(*root, transforms, filter);
    // The mapping is validated on the filtered list, because that is the list the skeletons are
    // built from.
    return avatarType == 3 ? ValidateHumanMapping(description, transforms) : std::string();
}

void BuildAvatar(std::string& message, Avatar& avatar, GameObject& gameObject, const HumanDescription& description,
                 const AvatarBuildOptions& options)
{
    NamedTransforms transforms;
    std::string fault = CollectAndValidate(gameObject, description, options.avatarType, options.restrictToSkeleton, transforms);
    // Adds the game object's name to the inner message. Failures leave through this before
    // SetAvatarConstant, so the avatar keeps whatever constant it had.
    auto fail = [&](const std::string& inner) {
        message = FormatString("AvatarBuilder '%s': %s", gameObject.GetName(), inner.c_str());
    };
    if (!fault.empty())
        return fail(fault);

    // Local to this call: skeletons, poses, the human and the constant vanish with it, which is
    // why the avatar must take its own copy at the end.
    memory::ChainedAllocator allocator(kBuildBlockSize);
    Avatar::TOSMap paths;
    const uint32_t count = uint32_t(transforms.size());
    // Node j stands for transform j from here on. Poses, name hashes and the bone tables of
    // BuildHuman all rest on this shared index.
    Skeleton* skeleton = CreateSkeleton(count, 0, allocator);
    for (uint32_t j = 0; j < count; ++j)
    {
        Transform* parent = transforms[j].transform->GetParent();
        int32_t parentIndex = -1;
        // Parents are matched by pointer, so equal names do no harm. If B is filtered out of
        // A/B/C, node C finds no parent and becomes a root with -1, though its path still reads
        // "A/B/C".
        for (uint32_t k = 0; parent != nullptr && k < count; ++k)
            if (transforms[k].transform == parent)
            {
                parentIndex = int32_t(k);
                break;
            }
        // A parent collected after its child cannot be one (collection is depth
        // first); keep parents below the node's own index.
        skeleton->m_Node[j].m_ParentId = parentIndex < int32_t(j) ? parentIndex : -1;
        skeleton->m_Node[j].m_AxesId = -1;
        // The ID is the hash of the full path, and the same call records the path so that the hash
        // can be turned back into text.
        skeleton->m_ID[j] = RegisterTransformPath(paths, transforms[j].path);
    }
    SkeletonPose* pose = CreateSkeletonPose(*skeleton, allocator);
    SkeletonPose* global = CreateSkeletonPose(*skeleton, allocator);
    uint32_t* nameIDs = NewArrayInAllocator<uint32_t>(allocator, count, 4);
    // A second hash per node, of the last path component alone, beside the full-path ID.
    for (uint32_t j = 0; j < count; ++j)
        nameIDs[j] = Crc32(LastComponent(transforms[j].path));
    // The scene's pose goes in first and the description's rest pose overwrites it below, so a
    // node without a rest entry keeps its scene value when the option is on.
    if (options.readTransformPose)
        ReadTransformPose(*pose, transforms);
    const std::vector<SkeletonBone>& rest = description.skeleton;
    for (size_t b = 0; b < rest.size(); ++b)
    {
        int32_t node = -1;
        // The first rest entry can match only the root transform, and the others search from index
        // 1. A child that shares the root's name therefore never takes the root's entry, nor the
        // other way round.
        if (b == 0)
            node = count > 0 && rest[0].name == transforms[0].name ? 0 : -1;
        else
            for (uint32_t i = 1; i < count && node < 0; ++i)
                if (transforms[i].name == rest[b].name)
                    node = int32_t(i);
        // Rest entries naming no collected transform are passed over without an error.
        if (node < 0)
            continue;
        xform& x = pose->m_X[uint32_t(node)];
        x.t = float4{rest[b].position.x, rest[b].position.y, rest[b].position.z, 0.0f};
        x.q = float4{rest[b].rotation.x, rest[b].rotation.y, rest[b].rotation.z, rest[b].rotation.w};
        x.s = float4{rest[b].scale.x, rest[b].scale.y, rest[b].scale.z, 1.0f};
    }
    // Done after the rest pose is in place, since both the human rig and the root motion transform
    // are read from the global pose.
    SkeletonPoseLocalToGlobal(*skeleton, *pose, *global);
    SkeletonPose* defaultPose = CreateSkeletonPose(*skeleton, allocator);
    // The default pose comes from the scene whatever the options say, so it can differ from the
    // reference pose where the description gave other values.
    ReadTransformPose(*defaultPose, transforms);

    xform rootMotionX;
    Human* human = nullptr;
    Skeleton* chain = nullptr;
    int32_t rootMotionNode = -1;
    if (options.avatarType == 3)
    {
        std::string humanFault;
        human = BuildHuman(description, transforms, *skeleton, *global, allocator, humanFault);
        if (human == nullptr)
            return fail(humanFault);
    }
    else
    {
        // With no match the chain stays null and the constant is made without a root motion
        // skeleton.
        rootMotionNode = FindNamedTransformIndex(transforms, description.rootMotionBoneName);
        if (rootMotionNode != -1)
        {
            rootMotionX = global->m_X[uint32_t(rootMotionNode)];
            std::vector<bool> marked(count, false);
            // Marks the root motion node and its ancestors up to node 0, which gives a single line
            // of nodes without branches.
            MarkAncestors(*skeleton, marked, rootMotionNode, 0);
            uint32_t markedCount = 0;
            for (bool bit : marked)
                markedCount += bit ? 1 : 0;
            chain = CreateSkeleton(markedCount, 0, allocator);
            uint32_t k = 0;
            for (uint32_t i = 0; i < count; ++i)
            {
                if (!marked[i])
                    continue;
                chain->m_ID[k] = skeleton->m_ID[i];
                // Marked nodes come in index order, parents first, so each one's parent is simply
                // the node before it. Marked nodes 0, 2 and 5 become chain nodes 0, 1 and 2 with
                // parents -1, 0 and 1.
                chain->m_Node[k].m_ParentId = int32_t(k) - 1;
                chain->m_Node[k].m_AxesId = -1;
                ++k;
            }
        }
    }
    AvatarConstant* constant =
        CreateAvatarConstant(skeleton, pose, defaultPose, human, chain, rootMotionNode, rootMotionX, allocator);
    if (chain != nullptr)
    {
        // The chain's own pose: the reference pose of the nodes it runs through.
        SkeletonPose* chainPose = CreateSkeletonPose(*chain, allocator);
        SkeletonPoseCopyByID(*skeleton, *pose, *chain, *chainPose);
        // Attached before SetAvatarConstant, so that the pose is part of what the avatar copies.
        constant->m_RootMotionSkeletonPose.Set(chainPose);
    }
    // A missing array gets size zero, so the size does not promise entries that are not there.
    constant->m_SkeletonNameIDArray.size = nameIDs != nullptr ? count : 0;
    constant->m_SkeletonNameIDArray.data.Set(nameIDs);
    // The last step that matters: the constant has to be complete, because the avatar copies it
    // and tells its users at this point.
    avatar.SetAvatarConstant(*constant, paths);
    // An empty message is how the caller recognises success, so text left from before must go.
    message.clear();
}
}
