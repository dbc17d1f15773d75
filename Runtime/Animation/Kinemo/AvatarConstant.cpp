// Avatar constants built from their records.
#include "Runtime/Animation/Kinemo/AvatarConstant.h"

namespace kinemo
{
namespace
{
// One entry per node of a, the first node of b with the same ID, or -1.
void BuildIndexArray(OffsetArray<int32_t>& out, const Skeleton& a, const Skeleton* b, memory::Allocator& allocator)
{
    out.size = a.m_Count;
    out.data.Set(NewArrayInAllocator<int32_t>(allocator, a.m_Count, 4));
    for (uint32_t i = 0; i < a.m_Count; ++i)
        out[i] = SkeletonFindNode(b, a.m_ID[i]);
}
}

AvatarConstant* CreateAvatarConstant(Skeleton* avatarSkeleton, SkeletonPose* avatarSkeletonPose, SkeletonPose* defaultPose,
                                     Human* human, Skeleton* rootMotionSkeleton, int32_t rootMotionIndex,
                                     const xform& rootMotionX, memory::Allocator& allocator)
{
    AvatarConstant* constant = NewInAllocator<AvatarConstant>(allocator, 16);
    constant->m_AvatarSkeleton.Set(avatarSkeleton);
    constant->m_AvatarSkeletonPose.Set(avatarSkeletonPose);
    constant->m_DefaultPose.Set(defaultPose);
    constant->m_Human.Set(human);
    constant->m_RootMotionSkeleton.Set(rootMotionSkeleton);
    constant->m_RootMotionBoneIndex = rootMotionIndex;
    constant->m_RootMotionBoneX = rootMotionX;

    if (human != nullptr)
    {
        if (const Skeleton* humanSkeleton = human->m_Skeleton.Get())
        {
            BuildIndexArray(constant->m_HumanSkeletonIndexArray, *humanSkeleton, avatarSkeleton, allocator);
            const uint32_t avatarCount = avatarSkeleton != nullptr ? avatarSkeleton->m_Count : 0;
            OffsetArray<int32_t>& reverse = constant->m_HumanSkeletonReverseIndexArray;
            reverse.size = avatarCount;
            reverse.data.Set(NewArrayInAllocator<int32_t>(allocator, avatarCount, 4));
            if (avatarSkeleton != nullptr && avatarCount != 0)
                SkeletonBuildReverseIndexArray(reverse.begin(), constant->m_HumanSkeletonIndexArray.begin(), *humanSkeleton,
                                               *avatarSkeleton);
        }
    }
    else if (rootMotionIndex != -1 && rootMotionSkeleton != nullptr)
        BuildIndexArray(constant->m_RootMotionSkeletonIndexArray, *rootMotionSkeleton, avatarSkeleton, allocator);
    return constant;
}

void DestroyAvatarConstant(AvatarConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    for (OffsetArray<int32_t>* array : {&constant->m_HumanSkeletonIndexArray, &constant->m_HumanSkeletonReverseIndexArray,
                                        &constant->m_RootMotionSkeletonIndexArray})
        if (!array->data.IsNull())
            allocator.Deallocate(array->data.Get());
    allocator.Deallocate(constant);
}
}
