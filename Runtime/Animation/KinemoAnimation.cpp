/*
 * Supplies the matrices and bone indices that skin a mesh from an Animator's skeleton.
 * CalculateBoneIndices turns path hashes into node numbers; GetBoneMatrices and SkinMatricesJob
 * take such numbers and look them up in a global pose through NodeMatrices. The job works from a
 * record of raw pointers, so the pose and arrays it names must stay alive until it returns.
 * GetBoneMatrices builds a temporary pose when the animator has none yet, while
 * GetGlobalSkeletonPose just returns null.
 */
#include "Runtime/Animation/KinemoAnimation.h"

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Kinemo/Skeleton.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/MatrixKernels.h"
#include "Runtime/Objects/ModuleInterfaces.h"
#include "Runtime/Scene/Transform.h"

namespace
{
Matrix4x4f NodeMatrix(const kinemo::xform& x)
{
    // SetTRS expects a unit rotation, which a pose value need not be, so it is normalized first.
    const kinemo::float4 q = kinemo::QuatNormalize(x.q);
    Matrix4x4f m;
    m.SetTRS(Vector3f(x.t.x, x.t.y, x.t.z), Quaternionf(q.x, q.y, q.z, q.w), Vector3f(x.s.x, x.s.y, x.s.z));
    return m;
}

// A node the pose lacks gets the identity rather than a read past the pose.
void NodeMatrices(const kinemo::SkeletonPose& pose, const uint16_t* nodes, uint32_t count, Matrix4x4f* out)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        if (nodes[i] < pose.m_X.size)
            out[i] = NodeMatrix(pose.m_X[nodes[i]]);
        else
            out[i].SetIdentity();
    }
}

int SkinMatricesJob(void* data)
{
    SkinMatricesJobRecord& record = *static_cast<SkinMatricesJobRecord*>(data);
    NodeMatrices(*static_cast<const kinemo::SkeletonPose*>(record.skeletonPose), record.boneNodes, record.boneCount,
                 record.outMatrices);
    // outMatrices is both input and output: it holds the node matrices from the call above and is
    // overwritten with the final ones, so NodeMatrices has to run first.
    MultiplyMatrixArrayWithBase4x4(record.baseMatrix, record.outMatrices, record.bindPoses, record.outMatrices,
                                   int(record.boneCount));
    return 0;
}

class KinemoAnimation : public IAnimation
{
public:
    const void* GetGlobalSkeletonPose(Object& object) override
    {
        Animator* animator = dynamic_cast<Animator*>(&object);
        return animator != nullptr ? animator->GetSkeletonPoseOutput() : nullptr;
    }

    bool GetBoneMatrices(Object& object, const uint16_t* nodes, uint32_t count, Matrix4x4f* out) override
    {
        Animator* animator = dynamic_cast<Animator*>(&object);
        if (animator == nullptr)
            return false;
        if (const kinemo::SkeletonPose* pose = animator->GetSkeletonPoseOutput())
        {
            NodeMatrices(*pose, nodes, count, out);
            return true;
        }
        // No evaluated pose yet: the avatar's default pose where the animator stands.
        const kinemo::AvatarConstant* avatar = animator->GetAvatarData();
        // The animator's own avatar data is preferred; the asset's constant is asked for only when
        // there is none.
        if (avatar == nullptr)
            if (Avatar* asset = animator->GetAvatar())
                avatar = asset->GetAvatarConstant();
        const kinemo::Skeleton* skeleton = avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
        const kinemo::SkeletonPose* defaults = avatar != nullptr ? avatar->m_DefaultPose.Get() : nullptr;
        Transform* transform =
            animator->GetGameObjectPtr() != nullptr
                ? static_cast<Transform*>(animator->GetGameObject().QueryComponentImplementation(kClassTransform))
                : nullptr;
        // Node 0 is written below, so an empty skeleton is refused, and the default pose must hold
        // an entry for each skeleton node.
        if (skeleton == nullptr || skeleton->m_Count == 0 || defaults == nullptr || defaults->m_X.size < skeleton->m_Count ||
            transform == nullptr)
            return false;
        kinemo::memory::KinemoAllocator temporary(kMemTempAlloc);
        kinemo::SkeletonPose* pose = kinemo::CreateSkeletonPose(*skeleton, temporary);
        if (pose == nullptr)
            return false;
        kinemo::CopySkeletonPose(*defaults, *pose);
        const Vector3f position = transform->GetPosition();
        const Quaternionf rotation = transform->GetRotation();
        const Vector3f scale = transform->GetLossyScale();
        // The root node takes the transform's world position, rotation and scale, so the
        // local-to-global pass carries them down the skeleton and the matrices come out in world
        // space.
        pose->m_X[0].t = kinemo::float4{position.x, position.y, position.z, 0.0f};
        pose->m_X[0].q = kinemo::float4{rotation.x, rotation.y, rotation.z, rotation.w};
        pose->m_X[0].s = kinemo::float4{scale.x, scale.y, scale.z, 1.0f};
        kinemo::SkeletonPoseLocalToGlobal(*skeleton, *pose, *pose);
        NodeMatrices(*pose, nodes, count, out);
        // The pose goes back to the allocator that made it. No return lies between its successful
        // creation and this line, and a new one would have to release it too.
        kinemo::DestroySkeletonPose(pose, temporary);
        return true;
    }

    int (*GetSkinMatricesJob())(void* record) override { return &SkinMatricesJob; }

    // Works all or nothing: the first hash without a node logs an error and returns false, leaving
    // the later entries of out unwritten. An animator that has a transform hierarchy is refused
    // before out is touched.
    bool CalculateBoneIndices(Object& object, const uint32_t* pathHashes, uint32_t count, uint16_t* out) override
    {
        Animator* animator = dynamic_cast<Animator*>(&object);
        if (animator == nullptr || animator->GetHasTransformHierarchy())
            return false;
        const kinemo::AvatarConstant* avatar = animator->GetAvatarData();
        const kinemo::Skeleton* skeleton = avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
        if (skeleton == nullptr)
            return false;
        for (uint32_t i = 0; i < count; ++i)
        {
            const int32_t node = kinemo::SkeletonFindNode(skeleton, pathHashes[i]);
            // kNoNode is reserved as the marker for a missing node, so a node number equal to or
            // above it cannot be told apart in out and counts as missing.
            out[i] = node >= 0 && node < int32_t(kNoNode) ? uint16_t(node) : kNoNode;
            if (out[i] != kNoNode)
                continue;
            Avatar* asset = animator->GetAvatar();
            LogError(FormatString("The input bones do not match the skeleton of the Avatar(%s).\nPlease check if the Avatar is "
                                  "generated in optimized mode, or if the Avatar is valid for the attached "
                                  "SkinnedMeshRenderer.",
                                  asset != nullptr ? asset->GetName() : ""),
                     0, asset != nullptr ? asset->GetInstanceID() : 0);
            return false;
        }
        return true;
    }
};
}

IAnimation* CreateKinemoAnimation() { return new KinemoAnimation(); }
