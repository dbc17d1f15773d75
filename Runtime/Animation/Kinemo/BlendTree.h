// Blend trees: inner nodes blend their children by one or two float
// parameters, leaves are clips. Evaluation propagates weights from the root to
// the leaves and lists every weighted leaf with the weighted clip duration;
// children are weighed by 1D thresholds or by the 2D simple directional,
// freeform directional and freeform cartesian functions.
#pragma once

#include <cstdint>
#include "Runtime/Animation/Kinemo/KinemoTransfer.h"
#include "Runtime/Core/Math/Vector2.h"

namespace kinemo
{
struct AnimationSet;
struct ValueArray;
struct ValueArrayConstant;

enum BlendTreeType : uint32_t
{
    kBlend1d = 0,
    kBlend2dSimpleDirectional = 1,
    kBlend2dFreeformDirectional = 2,
    kBlend2dFreeformCartesian = 3,
};

// A node's clip ID when it is an inner node; a free leaf record's clip ID.
const uint32_t kNoClip = 0xFFFFFFFFu;

// One threshold per child, ascending. Stored under the 2D record's type name.
struct Blend1dDataConstant
{
    OffsetArray<float> m_ChildThresholdArray;

    static const char* GetTypeString() { return "Blend2dDataConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ChildThresholdArray, "m_ChildThresholdArray");
    }
};

struct MotionNeighborList
{
    OffsetArray<uint32_t> m_NeighborArray;

    static const char* GetTypeString() { return "MotionNeighborList"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NeighborArray, "m_NeighborArray");
    }
};

// n children: positions, magnitudes, and per ordered pair (child i against
// child j at j * n + i) a vector and an inverse average magnitude.
struct Blend2dDataConstant
{
    OffsetArray<Vector2f> m_ChildPositionArray;
    OffsetArray<float> m_ChildMagnitudeArray;
    OffsetArray<Vector2f> m_ChildPairVectorArray;
    OffsetArray<float> m_ChildPairAvgMagInvArray;
    OffsetArray<MotionNeighborList> m_ChildNeighborListArray;

    static const char* GetTypeString() { return "Blend2dDataConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ChildPositionArray, "m_ChildPositionArray");
        transfer.Transfer(m_ChildMagnitudeArray, "m_ChildMagnitudeArray");
        transfer.Transfer(m_ChildPairVectorArray, "m_ChildPairVectorArray");
        transfer.Transfer(m_ChildPairAvgMagInvArray, "m_ChildPairAvgMagInvArray");
        transfer.Transfer(m_ChildNeighborListArray, "m_ChildNeighborListArray");
    }
};

struct BlendTreeNodeConstant
{
    uint32_t m_BlendType = kBlend1d;
    uint32_t m_BlendEventID = 0xFFFFFFFFu;  // parameter x
    uint32_t m_BlendEventYID = 0xFFFFFFFFu; // parameter y of the 2D types
    OffsetArray<uint32_t> m_ChildIndices;
    OffsetPtr<Blend1dDataConstant> m_Blend1dData;
    OffsetPtr<Blend2dDataConstant> m_Blend2dData;
    uint32_t m_ClipID = kNoClip;
    uint32_t m_ClipIndex = 0xFFFFFFFFu;
    float m_Duration = 0.0f; // factor on the clip length; negative plays it reversed
    float m_CycleOffset = 0.0f;
    bool m_Mirror = false;

    static const char* GetTypeString() { return "BlendTreeNodeConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_BlendType, "m_BlendType");
        transfer.Transfer(m_BlendEventID, "m_BlendEventID");
        transfer.Transfer(m_BlendEventYID, "m_BlendEventYID");
        transfer.Transfer(m_ChildIndices, "m_ChildIndices");
        transfer.Transfer(m_Blend1dData, "m_Blend1dData");
        transfer.Transfer(m_Blend2dData, "m_Blend2dData");
        transfer.Transfer(m_ClipID, "m_ClipID");
        transfer.Transfer(m_ClipIndex, "m_ClipIndex");
        transfer.Transfer(m_Duration, "m_Duration");
        transfer.Transfer(m_CycleOffset, "m_CycleOffset");
        transfer.Transfer(m_Mirror, "m_Mirror");
        transfer.Align();
    }
};

// Node 0 is the root; every node comes after its parent.
struct BlendTreeConstant
{
    OffsetArray<OffsetPtr<BlendTreeNodeConstant>> m_NodeArray;

    static const char* GetTypeString() { return "BlendTreeConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NodeArray, "m_NodeArray");
    }
};

// The parameters a tree reads, set before each evaluation.
struct BlendTreeWorkspace
{
    const ValueArrayConstant* m_ValueConstants = nullptr;
    const ValueArray* m_Values = nullptr;
};

struct BlendTreeLeaf
{
    float m_Weight = 0.0f;
    uint32_t m_ClipID = 0; // kNoClip marks a free record
    bool m_Reverse = false;
    bool m_Mirror = false;
    float m_CycleOffset = 0.0f;
};

struct BlendTreeOutput
{
    BlendTreeLeaf* m_Leaves = nullptr;
    uint32_t m_Capacity = 0;
    float m_Duration = 0.0f;
};

// Scratch of one motion set, each array one entry per node of the largest tree
// it evaluates; a node with n children uses the first n child entries.
struct BlendTreeNodeWeights
{
    float* m_NodeWeights = nullptr;
    float* m_ChildWeights = nullptr;
    int32_t* m_NeighbourScratch = nullptr;
    Vector2f* m_ChildVectors = nullptr;
};

// Records written (at most the output's capacity); adds the weighted clip
// lengths to the output's duration.
uint32_t ComputeBlendTreeLeaves(const BlendTreeConstant& tree, const BlendTreeWorkspace& workspace, BlendTreeOutput& output,
                                BlendTreeNodeWeights& nodeWeights, const AnimationSet* animationSet, uint32_t indexOffset);
// One weight per child of an inner node; an unknown blend type leaves them as they are.
void ComputeBlendChildWeights(const BlendTreeNodeConstant& node, BlendTreeNodeWeights& nodeWeights, float* childWeights, float x,
                              float y);
void ComputeBlend1dWeights(const Blend1dDataConstant& data, float* childWeights, float x);
// Child i's weight among count ascending thresholds at x; of equal neighbouring
// thresholds at x the first takes the weight.
float Blend1dWeightAt(const float* thresholds, uint32_t count, uint32_t i, float x);
void ComputeBlend2dSimpleDirectionalWeights(const Blend2dDataConstant& data, float* childWeights, float x, float y);
void ComputeBlend2dFreeformDirectionalWeights(const Blend2dDataConstant& data, float* childWeights, int32_t* neighbourScratch,
                                              Vector2f* childVectors, float x, float y);
void ComputeBlend2dFreeformCartesianWeights(const Blend2dDataConstant& data, float* childWeights, int32_t* neighbourScratch,
                                            Vector2f* childVectors, float x, float y);
// How much child j leaves of child i's weight, from their angles and radii.
float FreeformDirectionalInfluence(const Blend2dDataConstant& data, const Vector2f* childVectors, uint32_t i, uint32_t j, float x,
                                   float y);

// The largest number of clips the tree can blend at once.
uint32_t GetBlendTreeMaxLeafCount(const BlendTreeConstant& tree);
}
