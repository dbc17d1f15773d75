/*
 * Switches an animated character between a full bone hierarchy and a flat one that keeps just the
 * game objects still needed. Both directions start from the same lookup, which yields an animator
 * only when its hierarchy flag is in the opposite state, so repeating a conversion does nothing.
 * Optimising detaches the skinned renderers from their bones before the transforms are flattened
 * and pruned. Deoptimising runs the other way: bones are rebuilt from avatar paths and default
 * pose first, then the renderers find them again through the mesh's name hashes. The flag is
 * flipped last in both.
 */
#include "Runtime/Animation/AnimatorUtility.h"

#include <unordered_map>
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Kinemo/Skeleton.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Scene/GameObjectQueries.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Scene/TransformPathLookups.h"

namespace
{
Transform* TransformOf(GameObject& gameObject)
{
    return static_cast<Transform*>(gameObject.QueryComponentImplementation(kClassTransform));
}

// The animator of the game object when it has an avatar and the hierarchy is
// in the state asked for, with its avatar root.
Animator* AnimatorFor(GameObject& gameObject, bool hierarchy, Transform*& root)
{
    Animator* animator = static_cast<Animator*>(gameObject.QueryComponentImplementation(kClassAnimator));
    if (animator == nullptr || animator->GetAvatar() == nullptr || animator->GetHasTransformHierarchy() != hierarchy)
        return nullptr;
    root = animator->GetAvatarRoot();
    return root != nullptr ? animator : nullptr;
}

std::vector<SkinnedMeshRenderer*> SkinnedRenderers(GameObject& gameObject)
{
    std::vector<Component*> components;
    GetComponentsInChildren(gameObject, true, kClassSkinnedMeshRenderer, components);
    std::vector<SkinnedMeshRenderer*> renderers;
    for (Component* component : components)
        renderers.push_back(static_cast<SkinnedMeshRenderer*>(component));
    return renderers;
}

// Depth first, the transform first, children in order.
void CollectHierarchy(Transform& transform, std::vector<Transform*>& out)
{
    // The pruning below relies on this order: a parent always stands before its descendants in the
    // list.
    out.push_back(&transform);
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        CollectHierarchy(*transform.GetChild(i), out);
}

// The transform of a skeleton node, by its path below the avatar root.
Transform* NodeTransform(const kinemo::Skeleton& skeleton, const Avatar::TOSMap& paths, Transform& root, uint32_t id)
{
    // An id the skeleton doesn't know gives null, so a mesh hash from another rig is never looked
    // up by path.
    if (kinemo::SkeletonFindNode(&skeleton, id) < 0)
        return nullptr;
    const auto path = paths.find(id);
    return FindRelativeTransformWithPath(root, path != paths.end() ? path->second.c_str() : "");
}
}

void FlattenTransformHierarchy(Transform& transform, Transform& newParent)
{
    // Child 0 is taken each time because a successful move shortens the list. newParent must
    // therefore not be the transform itself, or the list would never empty.
    while (transform.GetChildrenCount() > 0)
    {
        Transform& child = *transform.GetChild(0);
        if (!child.SetParent(&newParent, kWorldPositionStays))
            return; // refused (the child is being destroyed): leave the rest as it is
        FlattenTransformHierarchy(child, newParent);
    }
}

void RemoveUnnecessaryTransforms(GameObject& gameObject, const std::vector<std::string>& exposedNames)
{
    Transform* own = TransformOf(gameObject);
    if (own == nullptr)
        return;
    std::vector<Transform*> list;
    CollectHierarchy(*own, list);
    std::unordered_map<Transform*, bool> keep;
    // A count above 1 means the object holds something besides its transform. The map's keys also
    // serve as the set of transforms belonging to this hierarchy.
    for (Transform* transform : list)
        keep[transform] = transform->GetGameObject().GetComponentCount() > 1;
    for (const std::string& name : exposedNames)
        if (Transform* found = FindRelativeTransformWithPath(*own, name.c_str()); found != nullptr && keep.count(found) != 0)
            keep[found] = true;
    // Walking backwards reaches descendants before ancestors, so one pass carries the mark all the
    // way up. In a chain A, B, C with just C kept, C marks B and then B marks A. The count test
    // stops a parent outside the hierarchy from being added to the map.
    for (size_t j = list.size(); j-- > 0;)
    {
        Transform* parent = list[j]->GetParent();
        if (keep[list[j]] && parent != nullptr && keep.count(parent) != 0)
            keep[parent] = true;
    }
    // Backwards again, so children go before their parents. Destroying a parent first would take
    // its children along and leave dead pointers further down the list.
    for (size_t j = list.size(); j-- > 0;)
        if (!keep[list[j]])
            DestroyObjectHighLevel(&list[j]->GetGameObject(), false);
}

void OptimizeTransformHierarchy(GameObject& gameObject, const std::vector<std::string>& exposedNames)
{
    Transform* root = nullptr;
    Animator* animator = AnimatorFor(gameObject, true, root);
    if (animator == nullptr)
        return;
    for (SkinnedMeshRenderer* renderer : SkinnedRenderers(root->GetGameObject()))
    {
        // The bone may be destroyed below, so the renderer's own transform takes over its world
        // position and rotation while it still exists. Scale is not carried over.
        if (Transform* bone = renderer->GetRootBone())
        {
            const Vector3f position = bone->GetPosition();
            const Quaternionf rotation = bone->GetRotation();
            if (Transform* own = TransformOf(renderer->GetGameObject()))
                own->SetPositionAndRotation(position, rotation);
        }
        renderer->SetRootBone(nullptr);
        renderer->SetBones(nullptr, 0);
    }
    // The direct children are copied first, since flattening appends to the very list being
    // walked. Root/Hips/Spine/Head ends with Hips, Spine and Head side by side under the root.
    std::vector<Transform*> children;
    for (int i = 0; i < root->GetChildrenCount(); ++i)
        children.push_back(root->GetChild(i));
    for (Transform* child : children)
        FlattenTransformHierarchy(*child, *root);
    // Pruning after flattening matters: a kept bone no longer has its former parents above it, so
    // they aren't kept for its sake. The animator's own game object survives because the animator
    // counts as a second component.
    RemoveUnnecessaryTransforms(gameObject, exposedNames);
    animator->SetHasTransformHierarchy(false);
}

void DeoptimizeTransformHierarchy(GameObject& gameObject)
{
    Transform* root = nullptr;
    Animator* animator = AnimatorFor(gameObject, false, root);
    if (animator == nullptr)
        return;
    const Avatar& avatar = *animator->GetAvatar();
    const Avatar::TOSMap& paths = avatar.GetTOS();
    const kinemo::AvatarConstant* constant = avatar.GetAvatarConstant();
    const kinemo::Skeleton* skeleton = constant != nullptr ? constant->m_AvatarSkeleton.Get() : nullptr;
    const kinemo::SkeletonPose* pose = constant != nullptr ? constant->m_DefaultPose.Get() : nullptr;
    // Node 0 stands for the root itself and is skipped, so at least two nodes are needed, and the
    // pose must cover every node.
    if (skeleton != nullptr && pose != nullptr && skeleton->m_Count >= 2 && pose->m_X.size >= skeleton->m_Count)
    {
        for (uint32_t i = 1; i < skeleton->m_Count; ++i)
        {
            // "Hips/Spine/Head" splits into the name "Head" and the parent path "Hips/Spine";
            // "Hips" alone has an empty parent path and goes directly under the root.
            const auto found = paths.find(skeleton->m_ID[i]);
            const std::string path = found != paths.end() ? found->second : std::string();
            const size_t slash = path.rfind('/');
            const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
            const std::string parentPath = slash == std::string::npos ? std::string() : path.substr(0, slash);
            // Searching by name at any depth finds exposed transforms left in the flat list, so
            // they are moved back into place with their components instead of being duplicated.
            Transform* transform = FindTransformByNameRecursive(*root, name.c_str());
            if (transform == nullptr)
            {
                GameObject* made = CreateGameObject(name.c_str(), {"Transform"});
                transform = made != nullptr ? TransformOf(*made) : nullptr;
                if (transform == nullptr)
                    continue;
            }
            Transform* parent = parentPath.empty() ? root : FindRelativeTransformWithPath(*root, parentPath.c_str());
            transform->SetParent(parent, kWorldPositionStays);
            const kinemo::xform& x = pose->m_X[i];
            // Written after parenting, so the default pose replaces the local values that keeping
            // the world position produced.
            transform->SetLocalTRS(Vector3f(x.t.x, x.t.y, x.t.z), Quaternionf(x.q.x, x.q.y, x.q.z, x.q.w),
                                   Vector3f(x.s.x, x.s.y, x.s.z));
        }
    }
    for (SkinnedMeshRenderer* renderer : SkinnedRenderers(root->GetGameObject()))
    {
        Mesh* mesh = renderer->GetMesh();
        Transform* candidate = nullptr;
        if (mesh != nullptr && mesh->GetRootBoneNameHash() != 0 && skeleton != nullptr)
            candidate = NodeTransform(*skeleton, paths, *root, mesh->GetRootBoneNameHash());
        // A renderer is never made its own root bone. Without a usable hash the candidate is null,
        // which clears the root bone.
        if (candidate != TransformOf(renderer->GetGameObject()))
            renderer->SetRootBone(candidate);
        if (mesh == nullptr)
            continue;
        std::vector<InstanceID> bones;
        for (uint32_t id : mesh->GetBoneNameHashes())
        {
            // An unresolved bone still takes a slot, as id 0, so that the positions keep matching
            // the mesh's bone order.
            Transform* bone = skeleton != nullptr ? NodeTransform(*skeleton, paths, *root, id) : nullptr;
            bones.push_back(bone != nullptr ? bone->GetInstanceID() : 0);
        }
        renderer->SetBones(bones.data(), bones.size());
    }
    animator->SetHasTransformHierarchy(true);
}
