// Skeleton pose conversions, copies and the skeleton builders.
#include "Runtime/Animation/Kinemo/Skeleton.h"

namespace kinemo
{
namespace
{
// Converts skeleton poses between local and global transforms, copies them between skeletons, and
// creates and frees both records. The conversions rest on parents having smaller indices than
// their children: going to global visits parents first, going to local visits children first, so
// either can run in place. The single-node versions climb the parent links up to a stop node
// instead of walking the array. Matching between skeletons goes by node ID, through a direct
// search or index arrays built beforehand.
int32_t ParentOf(const Skeleton& skeleton, int32_t node) { return skeleton.m_Node[uint32_t(node)].m_ParentId; }

xform& PoseAt(SkeletonPose& pose, int32_t node) { return pose.m_X[uint32_t(node)]; }
const xform& PoseAt(const SkeletonPose& pose, int32_t node) { return pose.m_X[uint32_t(node)]; }
}

void SkeletonPoseLocalToGlobal(const Skeleton& skeleton, const SkeletonPose& localPose, SkeletonPose& globalPose)
{
    if (skeleton.m_Count == 0)
        return;
    globalPose.m_X[0] = localPose.m_X[0];
    // Nodes whose transform's parent was not collected are roots of their own.
    for (uint32_t i = 1; i < skeleton.m_Count; ++i)
    {
        const int32_t parent = ParentOf(skeleton, int32_t(i));
        // The parent's global transform is ready because its index is smaller. In place, this
        // node's slot still holds its local transform until this assignment.
        globalPose.m_X[i] = parent < 0 ? localPose.m_X[i] : XformMul(PoseAt(globalPose, parent), localPose.m_X[i]);
    }
}

void NodeLocalToGlobal(const Skeleton& skeleton, const SkeletonPose& localPose, SkeletonPose& globalPose, int32_t node,
                       int32_t stopNode)
{
    const int32_t parent = ParentOf(skeleton, node);
    if (parent == -1)
    {
        PoseAt(globalPose, node) = PoseAt(localPose, node);
        return;
    }
    // The recursion climbs first and multiplies on the way back down. In a chain 0-1-2-3 with node
    // 3 and stopNode 2, node 2 is computed from the existing global of 1, then node 3 from node 2.
    // A stopNode that is not on the path lets it run up to the root.
    if (node != stopNode)
        NodeLocalToGlobal(skeleton, localPose, globalPose, parent, stopNode);
    PoseAt(globalPose, node) = XformMul(PoseAt(globalPose, parent), PoseAt(localPose, node));
}

void NodeRotationLocalToGlobal(const Skeleton& skeleton, const SkeletonPose& localPose, SkeletonPose& globalPose, int32_t node,
                               int32_t stopNode)
{
    const int32_t parent = ParentOf(skeleton, node);
    if (parent == -1)
    {
        PoseAt(globalPose, node).q = PoseAt(localPose, node).q;
        return;
    }
    if (node != stopNode)
        NodeRotationLocalToGlobal(skeleton, localPose, globalPose, parent, stopNode);
    // Only rotations are written; translation and scale in globalPose stay as they were.
    // Normalising at each step keeps rounding errors from growing down the chain.
    PoseAt(globalPose, node).q = QuatNormalize(QuatMul(PoseAt(globalPose, parent).q, PoseAt(localPose, node).q));
}

void NodeGlobalToLocal(const Skeleton& skeleton, const SkeletonPose& globalPose, SkeletonPose& localPose, int32_t node,
                       int32_t stopNode)
{
    for (;;)
    {
        const int32_t parent = ParentOf(skeleton, node);
        if (parent == -1)
        {
            PoseAt(localPose, node) = PoseAt(globalPose, node);
            return;
        }
        // Needs the parent's transform while it is still global, so the parent is converted on the
        // next pass. The global of stopNode's own parent must be valid too.
        PoseAt(localPose, node) = XformInvMul(PoseAt(globalPose, parent), PoseAt(globalPose, node));
        if (node == stopNode)
            return;
        node = parent;
    }
}

void NodeRotationGlobalToLocal(const Skeleton& skeleton, const SkeletonPose& globalPose, SkeletonPose& localPose, int32_t node,
                               int32_t stopNode)
{
    for (;;)
    {
        const int32_t parent = ParentOf(skeleton, node);
        if (parent == -1)
        {
            PoseAt(localPose, node).q = PoseAt(globalPose, node).q;
            return;
        }
        // The conjugate undoes the parent's rotation only if that quaternion has unit length.
        PoseAt(localPose, node).q = QuatNormalize(QuatMul(QuatConj(PoseAt(globalPose, parent).q), PoseAt(globalPose, node).q));
        if (node == stopNode)
            return;
        node = parent;
    }
}

void CopySkeletonPose(const SkeletonPose& source, SkeletonPose& destination)
{
    // The shorter pose sets the count; further destination transforms keep their values.
    const uint32_t count = source.m_X.size < destination.m_X.size ? source.m_X.size : destination.m_X.size;
    for (uint32_t i = 0; i < count; ++i)
        destination.m_X[i] = source.m_X[i];
}

void CopySkeletonPoseToIndices(const SkeletonPose& source, SkeletonPose& destination, uint32_t count, const int32_t* indexes)
{
    // A node with no counterpart (-1) has nowhere to go.
    for (uint32_t k = 0; k < count; ++k)
        if (indexes[k] >= 0)
            PoseAt(destination, indexes[k]) = source.m_X[k];
}

Skeleton* CreateSkeleton(uint32_t nodeCount, uint32_t axesCount, memory::Allocator& allocator)
{
    Skeleton* skeleton = NewInAllocator<Skeleton>(allocator, 4);
    skeleton->m_Count = nodeCount;
    skeleton->m_Node.Set(NewArrayInAllocator<Node>(allocator, nodeCount, 4));
    skeleton->m_ID.Set(NewArrayInAllocator<uint32_t>(allocator, nodeCount, 4));
    skeleton->m_AxesArray.size = axesCount;
    // Axes and xform arrays are requested with 16-byte alignment, nodes and IDs with 4.
    skeleton->m_AxesArray.data.Set(NewArrayInAllocator<Axes>(allocator, axesCount, 16));
    return skeleton;
}

void DestroySkeleton(Skeleton* skeleton, memory::Allocator& allocator)
{
    if (skeleton == nullptr)
        return;
    // The arrays are reached through the skeleton, so they go before it. The allocator must be the
    // one that created them.
    allocator.Deallocate(skeleton->m_AxesArray.data.Get());
    allocator.Deallocate(skeleton->m_ID.Get());
    allocator.Deallocate(skeleton->m_Node.Get());
    allocator.Deallocate(skeleton);
}

SkeletonPose* CreateSkeletonPose(const Skeleton& skeleton, memory::Allocator& allocator)
{
    SkeletonPose* pose = NewInAllocator<SkeletonPose>(allocator, 16);
    pose->m_X.size = skeleton.m_Count;
    pose->m_X.data.Set(NewArrayInAllocator<xform>(allocator, skeleton.m_Count, 16));
    return pose;
}

void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& allocator)
{
    if (pose == nullptr)
        return;
    allocator.Deallocate(pose->m_X.data.Get());
    allocator.Deallocate(pose);
}

int32_t SkeletonFindNode(const Skeleton* skeleton, uint32_t id)
{
    if (skeleton == nullptr)
        return -1;
    // A linear search, so matching whole skeletons costs the product of their node counts.
    for (uint32_t i = 0; i < skeleton->m_Count; ++i)
        if (skeleton->m_ID[i] == id)
            return int32_t(i);
    return -1;
}

void SkeletonBuildIndexArray(int32_t* out, const Skeleton& a, const Skeleton& b)
{
    // out needs room for a.m_Count entries.
    for (uint32_t i = 0; i < a.m_Count; ++i)
        out[i] = SkeletonFindNode(&b, a.m_ID[i]);
}

void SkeletonBuildReverseIndexArray(int32_t* out, const int32_t* indexArray, const Skeleton& a, const Skeleton& b)
{
    // Filling with -1 first marks the nodes of b that nothing maps to. With indexArray {2, -1, 2}
    // and three nodes in b, out ends as {-1, -1, 2}.
    for (uint32_t j = 0; j < b.m_Count; ++j)
        out[j] = -1;
    for (uint32_t i = 0; i < a.m_Count; ++i)
        if (indexArray[i] != -1)
            out[indexArray[i]] = int32_t(i);
}

void SkeletonPoseCopyByID(const Skeleton& sourceSkeleton, const SkeletonPose& sourcePose, const Skeleton& targetSkeleton,
                          SkeletonPose& targetPose)
{
    for (uint32_t i = 0; i < sourceSkeleton.m_Count; ++i)
    {
        // Source nodes that share an ID land on the same target node, and the last one stays.
        const int32_t j = SkeletonFindNode(&targetSkeleton, sourceSkeleton.m_ID[i]);
        if (j != -1)
            PoseAt(targetPose, j) = sourcePose.m_X[i];
    }
}

void SkeletonPoseComputeLocal(const Skeleton& skeleton, const SkeletonPose& globalPose, SkeletonPose& localPose)
{
    // Also keeps m_Count - 1 below from wrapping around to a huge unsigned value.
    if (skeleton.m_Count == 0)
        return;
    // Runs from the last node down so that, in place, a parent is still global when its children
    // read it.
    for (uint32_t i = skeleton.m_Count - 1; i >= 1; --i)
    {
        const int32_t parent = ParentOf(skeleton, int32_t(i));
        localPose.m_X[i] = parent < 0 ? globalPose.m_X[i] : XformInvMul(PoseAt(globalPose, parent), globalPose.m_X[i]);
    }
    // The root comes last because its children needed its global transform until now.
    localPose.m_X[0] = globalPose.m_X[0];
}
}
