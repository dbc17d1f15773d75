// The read-only constant of an avatar: its skeleton with the reference and
// default poses, the node name IDs, the optional human with the maps between
// the human skeleton and the avatar's, and the root-motion chain of a generic
// avatar. Built from given records, or read from the avatar's file.
#pragma once

#include <cstdint>
#include "Runtime/Animation/Kinemo/Human.h"
#include "Runtime/Animation/Kinemo/KinemoTransfer.h"
#include "Runtime/Animation/Kinemo/Skeleton.h"

namespace kinemo
{
struct AvatarConstant
{
    OffsetPtr<Skeleton> m_AvatarSkeleton;                  // every animated transform, node 0 the avatar root
    OffsetPtr<SkeletonPose> m_AvatarSkeletonPose;          // for transforms no curve drives
    OffsetPtr<SkeletonPose> m_DefaultPose;                 // the local pose as imported
    OffsetArray<uint32_t> m_SkeletonNameIDArray;           // per node, the ID of its transform's name
    OffsetPtr<Human> m_Human;                              // null for a generic avatar
    OffsetArray<int32_t> m_HumanSkeletonIndexArray;        // per human node, the avatar node, or -1
    OffsetArray<int32_t> m_HumanSkeletonReverseIndexArray; // per avatar node, the human node, or -1
    int32_t m_RootMotionBoneIndex = -1;
    xform m_RootMotionBoneX;
    OffsetPtr<Skeleton> m_RootMotionSkeleton; // the chain from the root to the root-motion node
    OffsetPtr<SkeletonPose> m_RootMotionSkeletonPose;
    OffsetArray<int32_t> m_RootMotionSkeletonIndexArray; // per chain node, its avatar node

    // A human skeleton with at least one node.
    bool IsHuman() const { return !m_Human.IsNull() && !m_Human->m_Skeleton.IsNull() && m_Human->m_Skeleton->m_Count > 0; }
    bool HasRootMotion() const { return m_RootMotionBoneIndex != -1; }

    static const char* GetTypeString() { return "AvatarConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        transfer.Transfer(m_AvatarSkeleton, "m_AvatarSkeleton");
        transfer.Transfer(m_AvatarSkeletonPose, "m_AvatarSkeletonPose");
        transfer.Transfer(m_DefaultPose, "m_DefaultPose");
        transfer.Transfer(m_SkeletonNameIDArray, "m_SkeletonNameIDArray");
        transfer.Transfer(m_Human, "m_Human");
        transfer.Transfer(m_HumanSkeletonIndexArray, "m_HumanSkeletonIndexArray");
        transfer.Transfer(m_HumanSkeletonReverseIndexArray, "m_HumanSkeletonReverseIndexArray");
        transfer.Transfer(m_RootMotionBoneIndex, "m_RootMotionBoneIndex");
        transfer.Transfer(m_RootMotionBoneX, "m_RootMotionBoneX");
        transfer.Transfer(m_RootMotionSkeleton, "m_RootMotionSkeleton");
        transfer.Transfer(m_RootMotionSkeletonPose, "m_RootMotionSkeletonPose");
        transfer.Transfer(m_RootMotionSkeletonIndexArray, "m_RootMotionSkeletonIndexArray");
        transfer.Align();
    }
};

// Points at the given records without copying them; with a human, the maps
// between the human skeleton and the avatar's; without one and with a
// root-motion node, the chain's map. The name IDs and the chain's pose are the
// caller's to fill.
AvatarConstant* CreateAvatarConstant(Skeleton* avatarSkeleton, SkeletonPose* avatarSkeletonPose, SkeletonPose* defaultPose,
                                     Human* human, Skeleton* rootMotionSkeleton, int32_t rootMotionIndex,
                                     const xform& rootMotionX, memory::Allocator& allocator);
// One contiguous copy of the constant and every record it points to, made in
// the allocator (16-byte aligned); size receives its byte count. Null records
// stay null. Null (size 0) when the allocator has no memory for it.
AvatarConstant* CopyBlob(const AvatarConstant& constant, memory::Allocator& allocator, uint32_t& size);
// The records a stored constant always holds, for each null pointer: an empty
// skeleton and pose, the default human with handless hands (every bone -1).
void EnsureAvatarDefaultRecords(AvatarConstant& constant, memory::Allocator& allocator);
// The index arrays and the record; the given records stay.
void DestroyAvatarConstant(AvatarConstant* constant, memory::Allocator& allocator);
}
