// Avatar constants built from their records.
#include "Runtime/Animation/Kinemo/AvatarConstant.h"

#include <vector>
#include "Runtime/Animation/Kinemo/BlockCopy.h"

namespace kinemo
{
namespace
{
// One entry per node of a, the first node of b with the same ID, or -1.
void BuildIndexArray(OffsetArray<int32_t>& out, const Skeleton& a, const Skeleton* b, memory::Allocator& allocator)
{
    // One slot per node of a, in a's order: with IDs {7, 9} in a and {9, 3} in b the array becomes
    // {-1, 0}.
    out.size = a.m_Count;
    out.data.Set(NewArrayInAllocator<int32_t>(allocator, a.m_Count, 4));
    for (uint32_t i = 0; i < a.m_Count; ++i)
        out[i] = SkeletonFindNode(b, a.m_ID[i]);
}

// A null source gives null, and so does a failed allocation of the record, so the result can go
// straight into an OffsetPtr. m_Node and m_ID carry no length of their own, which is why m_Count
// is passed for both, while m_AxesArray is passed whole.
Skeleton* CopySkeleton(const Skeleton* from, memory::Allocator& allocator)
{
    if (from == nullptr)
        return nullptr;
    Skeleton* to = NewInAllocator<Skeleton>(allocator, 4);
    if (to == nullptr)
        return nullptr;
    to->m_Count = from->m_Count;
    CopyArray(to->m_Node, from->m_Node.Get(), from->m_Count, allocator);
    CopyArray(to->m_ID, from->m_ID.Get(), from->m_Count, allocator);
    CopyArray(to->m_AxesArray, from->m_AxesArray, allocator);
    return to;
}

// Poses are allocated on 16 bytes where skeletons and hands take 4. The array is filled only once
// the record exists, and null goes in and out as in CopySkeleton.
SkeletonPose* CopyPose(const SkeletonPose* from, memory::Allocator& allocator)
{
    if (from == nullptr)
        return nullptr;
    SkeletonPose* to = NewInAllocator<SkeletonPose>(allocator, 16);
    if (to != nullptr)
        CopyArray(to->m_X, from->m_X, allocator);
    return to;
}

// Copied by assignment alone, with none of the re-pointing that CopyHuman needs afterwards.
Hand* CopyHand(const Hand* from, memory::Allocator& allocator)
{
    Hand* to = from != nullptr ? NewInAllocator<Hand>(allocator, 4) : nullptr;
    if (to != nullptr)
        *to = *from;
    return to;
}

Human* CopyHuman(const Human* from, memory::Allocator& allocator)
{
    Human* to = from != nullptr ? NewInAllocator<Human>(allocator, 16) : nullptr;
    if (to == nullptr)
        return nullptr;
    *to = *from;
    // The assignment above brought over the plain fields but wrote the pointers and arrays as
    // well. These six are now replaced by copies made in the allocator, or by null where the
    // source had none, so a pointer or array added to Human needs its own line here.
    to->m_Skeleton.Set(CopySkeleton(from->m_Skeleton.Get(), allocator));
    to->m_SkeletonPose.Set(CopyPose(from->m_SkeletonPose.Get(), allocator));
    to->m_LeftHand.Set(CopyHand(from->m_LeftHand.Get(), allocator));
    to->m_RightHand.Set(CopyHand(from->m_RightHand.Get(), allocator));
    CopyArray(to->m_Handles, from->m_Handles, allocator);
    CopyArray(to->m_ColliderArray, from->m_ColliderArray, allocator);
    return to;
}

// Every record of the constant, in field order, into the allocator.
AvatarConstant* CopyConstant(const AvatarConstant& from, memory::Allocator& allocator)
{
    // The constant is the first allocation, and the records it points to follow it in field order.
    // Unlike CopyHuman it starts from a fresh record, not from an assigned one, so a field added
    // to AvatarConstant is missing from the copy until it gets a line here.
    AvatarConstant* to = NewInAllocator<AvatarConstant>(allocator, 16);
    if (to == nullptr)
        return nullptr;
    to->m_AvatarSkeleton.Set(CopySkeleton(from.m_AvatarSkeleton.Get(), allocator));
    to->m_AvatarSkeletonPose.Set(CopyPose(from.m_AvatarSkeletonPose.Get(), allocator));
    to->m_DefaultPose.Set(CopyPose(from.m_DefaultPose.Get(), allocator));
    CopyArray(to->m_SkeletonNameIDArray, from.m_SkeletonNameIDArray, allocator);
    to->m_Human.Set(CopyHuman(from.m_Human.Get(), allocator));
    CopyArray(to->m_HumanSkeletonIndexArray, from.m_HumanSkeletonIndexArray, allocator);
    CopyArray(to->m_HumanSkeletonReverseIndexArray, from.m_HumanSkeletonReverseIndexArray, allocator);
    to->m_RootMotionBoneIndex = from.m_RootMotionBoneIndex;
    to->m_RootMotionBoneX = from.m_RootMotionBoneX;
    to->m_RootMotionSkeleton.Set(CopySkeleton(from.m_RootMotionSkeleton.Get(), allocator));
    to->m_RootMotionSkeletonPose.Set(CopyPose(from.m_RootMotionSkeletonPose.Get(), allocator));
    CopyArray(to->m_RootMotionSkeletonIndexArray, from.m_RootMotionSkeletonIndexArray, allocator);
    return to;
}
}

AvatarConstant* CopyBlob(const AvatarConstant& constant, memory::Allocator& allocator, uint32_t& size)
{
    // CopyIntoNewBlock takes CopyConstant as the routine that makes the copy, so what ends up in
    // the block is what that function visits.
    AvatarConstant* copy = CopyIntoNewBlock(constant, &CopyConstant, allocator, size);
    // Callers may look at size without testing the pointer, so a failed copy must not leave a byte
    // count in it.
    if (copy == nullptr)
        size = 0;
    return copy;
}

// Only null pointers are filled, so records that were loaded stay as they are. The avatar's own
// records come first, then the human, and last the human's records, which need a human to hang
// from. An empty skeleton does not turn a generic avatar into a human one, as IsHuman asks for at
// least one node.
void EnsureAvatarDefaultRecords(AvatarConstant& constant, memory::Allocator& allocator)
{
    for (OffsetPtr<Skeleton>* skeleton : {&constant.m_AvatarSkeleton, &constant.m_RootMotionSkeleton})
        if (skeleton->IsNull())
            skeleton->Set(NewInAllocator<Skeleton>(allocator, 4));
    for (OffsetPtr<SkeletonPose>* pose :
         {&constant.m_AvatarSkeletonPose, &constant.m_DefaultPose, &constant.m_RootMotionSkeletonPose})
        if (pose->IsNull())
            pose->Set(NewInAllocator<SkeletonPose>(allocator, 16));
    if (constant.m_Human.IsNull())
    {
        if (Human* human = NewInAllocator<Human>(allocator, 16))
            constant.m_Human.Set(&HumanInit(*human));
    }
    // Read back so that a human just made and a loaded one pass through the same checks below. It
    // is null here only when the allocation above failed.
    Human* human = constant.m_Human.Get();
    if (human == nullptr)
        return;
    if (human->m_Skeleton.IsNull())
        human->m_Skeleton.Set(NewInAllocator<Skeleton>(allocator, 4));
    if (human->m_SkeletonPose.IsNull())
        human->m_SkeletonPose.Set(NewInAllocator<SkeletonPose>(allocator, 16));
    // Each hand is tested by itself, so a human stored with one hand keeps it and gets only the
    // other created.
    for (OffsetPtr<Hand>* hand : {&human->m_LeftHand, &human->m_RightHand})
        if (hand->IsNull())
            hand->Set(CreateHand(allocator));
}

// The given records are referenced, not copied, so they must outlive the constant. Only the record
// and its index arrays come from the allocator here.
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

    // The two branches exclude each other: with a human the chain's map stays empty, even if a
    // root-motion node is given or the human has no skeleton.
    if (human != nullptr)
    {
        if (const Skeleton* humanSkeleton = human->m_Skeleton.Get())
        {
            // The forward map has to be complete before the reverse one is built from it. With
            // human IDs {5, 8} and avatar IDs {1, 5, 8}, the forward map is {1, 2} and the reverse
            // map is {-1, 0, 1}.
            BuildIndexArray(constant->m_HumanSkeletonIndexArray, *humanSkeleton, avatarSkeleton, allocator);
            // Without an avatar skeleton the reverse map has size 0 and is not filled.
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
    // The arrays are reached through the constant, so they go before it. Those that
    // CreateAvatarConstant did not build are still null and are skipped.
    for (OffsetArray<int32_t>* array : {&constant->m_HumanSkeletonIndexArray, &constant->m_HumanSkeletonReverseIndexArray,
                                        &constant->m_RootMotionSkeletonIndexArray})
        if (!array->data.IsNull())
            allocator.Deallocate(array->data.Get());
    allocator.Deallocate(constant);
}
}
