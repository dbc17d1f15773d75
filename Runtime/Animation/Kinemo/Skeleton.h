// Skeletons and skeleton poses: a flat array of nodes, parents before children,
// each with its muscle axes; a pose is one xform per node, local or global.
// The pose conversions of whole poses and of one node with its ancestors, the
// pose copies, and the builders: skeletons, poses, node matching by ID and the
// global-to-local conversion.
#pragma once

#include <cstdint>
#include "Runtime/Animation/Kinemo/KinemoTransfer.h"
#include "Runtime/Animation/Kinemo/Xform.h"

namespace kinemo
{
struct Node
{
    int32_t m_ParentId = -1; // -1 for a root
    int32_t m_AxesId = -1;   // -1 without axes

    static const char* GetTypeString() { return "Node"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ParentId, "m_ParentId");
        transfer.Transfer(m_AxesId, "m_AxesId");
    }
};

// Joint limits in radians, m_Min <= 0 <= m_Max per lane.
struct Limit
{
    float4 m_Min;
    float4 m_Max;

    static const char* GetTypeString() { return "Limit"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Min, "m_Min");
        transfer.Transfer(m_Max, "m_Max");
    }
};

// How a node's rotation maps to muscle values. New axes: identity pre and post
// rotations, positive signs, an empty limit (min 1, max -1), length 1, type 3.
struct Axes
{
    float4 m_PreQ{0.0f, 0.0f, 0.0f, 1.0f};
    float4 m_PostQ{0.0f, 0.0f, 0.0f, 1.0f};
    float4 m_Sgn{1.0f, 1.0f, 1.0f, 1.0f};
    Limit m_Limit{float4{1.0f, 1.0f, 1.0f, 1.0f}, float4{-1.0f, -1.0f, -1.0f, -1.0f}};
    float m_Length = 1.0f;
    uint32_t m_Type = 3;

    static const char* GetTypeString() { return "Axes"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_PreQ, "m_PreQ");
        transfer.Transfer(m_PostQ, "m_PostQ");
        transfer.Transfer(m_Sgn, "m_Sgn");
        transfer.Transfer(m_Limit, "m_Limit");
        transfer.Transfer(m_Length, "m_Length");
        transfer.Transfer(m_Type, "m_Type");
    }
};

// Node 0 is the root; every other node's parent has a smaller index.
struct Skeleton
{
    uint32_t m_Count = 0;     // nodes, the length of m_Node and of m_ID
    OffsetPtr<Node> m_Node;   // parent and axes of every node
    OffsetPtr<uint32_t> m_ID; // the key of each node's transform
    OffsetArray<Axes> m_AxesArray;

    static const char* GetTypeString() { return "Skeleton"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferArray(transfer, m_Count, m_Node, "m_Node");
        TransferArraySharingCount(transfer, m_Count, m_ID, "m_ID");
        transfer.Transfer(m_AxesArray, "m_AxesArray");
    }
};

struct SkeletonPose
{
    OffsetArray<xform> m_X;

    static const char* GetTypeString() { return "SkeletonPose"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_X, "m_X");
    }
};

// Whole pose: global[0] = local[0], then each node in its parent's global frame.
void SkeletonPoseLocalToGlobal(const Skeleton& skeleton, const SkeletonPose& localPose, SkeletonPose& globalPose);
// The global transform of node and of its ancestors up to stopNode; at stopNode
// the parent's global transform is taken as already valid. The poses may be one record.
void NodeLocalToGlobal(const Skeleton& skeleton, const SkeletonPose& localPose, SkeletonPose& globalPose, int32_t node,
                       int32_t stopNode);
void NodeRotationLocalToGlobal(const Skeleton& skeleton, const SkeletonPose& localPose, SkeletonPose& globalPose, int32_t node,
                               int32_t stopNode);
// The local transforms of node and its ancestors up to and including stopNode,
// child first, so that converting in place is correct.
void NodeGlobalToLocal(const Skeleton& skeleton, const SkeletonPose& globalPose, SkeletonPose& localPose, int32_t node,
                       int32_t stopNode);
void NodeRotationGlobalToLocal(const Skeleton& skeleton, const SkeletonPose& globalPose, SkeletonPose& localPose, int32_t node,
                               int32_t stopNode);
// The first min(source, destination) transforms.
void CopySkeletonPose(const SkeletonPose& source, SkeletonPose& destination);
// destination[indexes[k]] = source[k] for k below count; entries of -1 are skipped.
void CopySkeletonPoseToIndices(const SkeletonPose& source, SkeletonPose& destination, uint32_t count, const int32_t* indexes);

// nodeCount roots without axes, their IDs for the caller to fill, and axesCount new axes.
Skeleton* CreateSkeleton(uint32_t nodeCount, uint32_t axesCount, memory::Allocator& allocator);
void DestroySkeleton(Skeleton* skeleton, memory::Allocator& allocator);
// One identity transform per node of the skeleton.
SkeletonPose* CreateSkeletonPose(const Skeleton& skeleton, memory::Allocator& allocator);
void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& allocator);

// Index of the first node with the ID; -1 when none or without a skeleton.
int32_t SkeletonFindNode(const Skeleton* skeleton, uint32_t id);
// out[a]: the first node of B with the ID of node a of A, or -1.
void SkeletonBuildIndexArray(int32_t* out, const Skeleton& a, const Skeleton& b);
// out, one entry per node of B: -1, or the last node a of A that maps to it.
void SkeletonBuildReverseIndexArray(int32_t* out, const int32_t* indexArray, const Skeleton& a, const Skeleton& b);
// Each source transform onto the first target node with the same ID.
void SkeletonPoseCopyByID(const Skeleton& sourceSkeleton, const SkeletonPose& sourcePose, const Skeleton& targetSkeleton,
                          SkeletonPose& targetPose);
// Global transforms to transforms relative to each node's parent.
void SkeletonPoseComputeLocal(const Skeleton& skeleton, const SkeletonPose& globalPose, SkeletonPose& localPose);
}
