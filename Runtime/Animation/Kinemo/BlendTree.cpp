// Blend-tree leaves and the child-weight functions.
#include "Runtime/Animation/Kinemo/BlendTree.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include "Runtime/Animation/Kinemo/AnimationSet.h"
#include "Runtime/Animation/Kinemo/ValueArray.h"

namespace kinemo
{
namespace
{
const float kPi = 3.14159265358979323846f;

// A float parameter's value; a missing one, or one of another type, reads 0.
float ReadBlendParameter(const BlendTreeWorkspace& workspace, uint32_t id)
{
    const int32_t index = FindValueIndex(workspace.m_ValueConstants, id);
    if (index < 0 || workspace.m_Values == nullptr)
        return 0.0f;
    const ValueConstant& value = workspace.m_ValueConstants->m_ValueArray[uint32_t(index)];
    // The type is tested before m_Index is used, because the index counts within the value's own
    // kind and would pick an unrelated float for another type.
    if (value.m_Type != kFloatValue || value.m_Index >= workspace.m_Values->m_FloatValues.size)
        return 0.0f;
    return workspace.m_Values->m_FloatValues[value.m_Index];
}

bool IsOrigin(const Vector2f& p) { return p.x == 0.0f && p.y == 0.0f; }

// Weights that sum to 0 become 1/n each.
void Normalize(float* weights, uint32_t count)
{
    float sum = 0.0f;
    for (uint32_t i = 0; i < count; ++i)
        sum += weights[i];
    // Weights {1, 3} become {0.25, 0.75}.
    if (sum > 0.0f)
    {
        for (uint32_t i = 0; i < count; ++i)
            weights[i] /= sum;
    }
    else
    {
        for (uint32_t i = 0; i < count; ++i)
            weights[i] = 1.0f / float(count);
    }
}
}

// Weight of child i on a line of ascending thresholds, with x already clamped to their range. With
// thresholds {0, 1, 3} and x = 1.5, child 0 gets 0 as its next threshold is below x, child 1 gets
// (1.5 - 3) / (1 - 3) = 0.75 and child 2 gets (1.5 - 1) / (3 - 1) = 0.25.
float Blend1dWeightAt(const float* thresholds, uint32_t count, uint32_t i, float x)
{
    const float t = thresholds[i];
    if (t > x)
    {
        if (i == 0)
            return 1.0f;
        // If the previous threshold is above x too, x lies in an earlier interval. Past this test
        // before <= x < t, so the division below cannot be by 0.
        const float before = thresholds[i - 1];
        if (before > x)
            return 0.0f;
        return (x - before) / (t - before);
    }
    // An equal earlier neighbour at x has taken the weight.
    if (i > 0 && thresholds[i - 1] == t && t == x)
        return 0.0f;
    if (i == count - 1)
        return 1.0f;
    const float after = thresholds[i + 1];
    if (after < x)
        return 0.0f;
    // Reached with equal thresholds only when both equal x. The first of such a run takes the
    // whole weight and the later ones return 0 above: {0, 1, 1} at x = 1 gives {0, 1, 0}. It also
    // keeps the division below from being by 0.
    if (after == t)
        return 1.0f;
    return (x - after) / (t - after);
}

void ComputeBlend1dWeights(const Blend1dDataConstant& data, float* childWeights, float x)
{
    const uint32_t count = data.m_ChildThresholdArray.size;
    if (count == 0)
        return;
    const float* thresholds = data.m_ChildThresholdArray.begin();
    // Outside the thresholds the end child plays alone: with {0, 1, 3}, x = 5 becomes 3 and the
    // last child gets weight 1.
    x = std::max(thresholds[0], std::min(x, thresholds[count - 1]));
    for (uint32_t i = 0; i < count; ++i)
        childWeights[i] = Blend1dWeightAt(thresholds, count, i, x);
}

// Picks the child closest in direction on each side of the input and weighs the two by the input's
// place in the triangle they form with the origin. What is left of 1 goes to the child at the
// origin or, without one, evenly to all children.
void ComputeBlend2dSimpleDirectionalWeights(const Blend2dDataConstant& data, float* childWeights, float x, float y)
{
    const uint32_t count = data.m_ChildPositionArray.size;
    if (count == 0 || childWeights == nullptr)
        return;
    const Vector2f* positions = data.m_ChildPositionArray.begin();
    // Cleared first because the code below writes only the chosen children and adds to the rest.
    for (uint32_t i = 0; i < count; ++i)
        childWeights[i] = 0.0f;
    if (count == 1)
    {
        childWeights[0] = 1.0f;
        return;
    }

    int32_t origin = -1;
    // An input at the origin has no direction to compare. The first child at the origin takes
    // everything, otherwise all children share evenly.
    if (x == 0.0f && y == 0.0f)
    {
        for (uint32_t i = 0; i < count && origin == -1; ++i)
            if (IsOrigin(positions[i]))
                origin = int32_t(i);
        if (origin != -1)
            childWeights[origin] = 1.0f;
        else
            for (uint32_t i = 0; i < count; ++i)
                childWeights[i] = 1.0f / float(count);
        return;
    }

    int32_t positive = -1, negative = -1;
    float positiveDot = -100000.0f, negativeDot = -100000.0f;
    for (uint32_t i = 0; i < count; ++i)
    {
        const Vector2f& p = positions[i];
        if (IsOrigin(p))
        {
            // Two children at the origin leave every weight 0.
            if (origin != -1)
                return;
            origin = int32_t(i);
            continue;
        }
        // Cannot be 0, as children at the origin were skipped above.
        const float length = std::sqrt(p.x * p.x + p.y * p.y);
        const float ux = p.x / length, uy = p.y / length;
        // The cross product tells on which side of the child's direction the input lies. The dot
        // product is the input's length times the cosine of the angle between them, so for a given
        // input the largest dot is the smallest angle. Distance from the origin plays no part in
        // the choice.
        const float cross = ux * y - uy * x;
        const float dot = ux * x + uy * y;
        if (cross > 0.0f)
        {
            if (dot > positiveDot)
            {
                positiveDot = dot;
                positive = int32_t(i);
            }
        }
        else if (dot > negativeDot)
        {
            negativeDot = dot;
            negative = int32_t(i);
        }
    }

    // If all children lie on one side of the input, no pair is formed and the whole weight stays
    // in the remainder.
    float remainder = 1.0f;
    if (positive != -1 && negative != -1)
    {
        const Vector2f& a = positions[negative];
        const Vector2f& b = positions[positive];
        // Solves input = wa * a + wb * b. With b = (1, 0), a = (0, 1) and input (0.25, 0.5), det
        // is 1, wb is 0.25, wa is 0.5 and the remainder is 0.25.
        const float det = b.x * a.y - b.y * a.x;
        float wb = (a.y * x - a.x * y) / det;
        float wa = (b.x * y - b.y * x) / det;
        remainder = 1.0f - wa - wb;
        // The input is beyond the line through the two children, so their weights are scaled back
        // to sum to 1: with the same children, input (1, 1) gives 1 and 1, then 0.5 each.
        if (remainder < 0.0f)
        {
            const float sum = wa + wb;
            wa /= sum;
            wb /= sum;
            remainder = 0.0f;
        }
        else if (remainder > 1.0f)
        {
            // The two weights summed to less than 0, so the input points away from the pair and
            // neither child is used.
            wa = wb = 0.0f;
            remainder = 1.0f;
        }
        childWeights[positive] = wb;
        childWeights[negative] = wa;
    }
    // In the example above a child at the origin would get 0.25. With only the two children each
    // gets 0.125 more, ending at 0.375 and 0.625.
    if (origin != -1)
        childWeights[origin] = remainder;
    else
        for (uint32_t i = 0; i < count; ++i)
            childWeights[i] += remainder / float(count);
}

namespace
{
// Child j's influence on child i: their pair vector (a, b) against child i's
// angle and scaled radius, with the angle of a child at the origin taken from
// the other child.
inline float Influence(const Vector2f& pairVector, float pairInverse, const Vector2f* childVectors, uint32_t i, uint32_t j,
                       bool iAtOrigin, bool jAtOrigin, bool inputAtOrigin)
{
    float a = pairVector.x;
    const float b = pairVector.y;
    float q = childVectors[i].x;
    // Only the radius is scaled by the pair's inverse; the angle is used as it is.
    const float d = childVectors[i].y * pairInverse;
    if (iAtOrigin)
        a = childVectors[j].x;
    else if (jAtOrigin)
        a = childVectors[i].x;
    else if (a == 0.0f || inputAtOrigin)
        q = a;
    // One minus the projection of (q, d) on (a, b), relative to the length of (a, b): 1 when both
    // q and d are 0, and 0 once (q, d) reaches as far as (a, b) along its direction.
    return 1.0f - (a * q + b * d) / (a * a + b * b);
}
}

float FreeformDirectionalInfluence(const Blend2dDataConstant& data, const Vector2f* childVectors, uint32_t i, uint32_t j, float x,
                                   float y)
{
    // Pair tables are laid out in rows of j: with 4 children, i = 1 and j = 2 read entry 9.
    // childVectors must hold the angles and radii computed for this same x and y.
    const uint32_t pair = j * data.m_ChildPositionArray.size + i;
    return Influence(data.m_ChildPairVectorArray[pair], data.m_ChildPairAvgMagInvArray[pair], childVectors, i, j,
                     IsOrigin(data.m_ChildPositionArray[i]), IsOrigin(data.m_ChildPositionArray[j]), x == 0.0f && y == 0.0f);
}

namespace
{
// Child i's weight among children none of which is at the origin: each pair's own
// angle against child i's, or against itself when the input is at the origin.
// (A pair angle of 0 against child i's finite angle adds a zero of either sign,
// which leaves the influence as the pair angle itself would.)
template<bool InputAtOrigin>
inline float DirectionalWeightAwayFromOrigin(const Vector2f* pairVectors, const float* pairInverses, uint32_t count, uint32_t i,
                                             const uint32_t* neighbours, uint32_t neighbourCount, float angle, float radius)
{
    // The angle lies between -pi and pi and counts in whole radians here: below 1 the start is 1,
    // and 2.5 gives 1 - 2 / pi, about 0.36. The start stays above 0 even at pi, so only a
    // neighbour's influence can bring the weight to 0.
    float weight = 1.0f - std::fabs(std::trunc(angle)) / kPi;
    for (uint32_t k = 0; k < neighbourCount; ++k)
    {
        const uint32_t pair = neighbours[k] * count + i;
        const float a = pairVectors[pair].x;
        const float b = pairVectors[pair].y;
        const float q = InputAtOrigin ? a : angle;
        const float projection = a * q + b * (radius * pairInverses[pair]);
        const float length = a * a + b * b;
        const float influence = 1.0f - projection / length;
        // One neighbour that fully claims the input settles the result, as the weight is the
        // minimum over all neighbours.
        if (influence <= 0.0f)
            return 0.0f;
        weight = std::min(weight, influence);
    }
    return weight;
}
}

// Runs in two passes: first each child's signed angle to the input and radius difference go into
// childVectors, then each child's weight is the smallest influence its neighbours leave it.
// childVectors needs room for one entry per child. The weights are scaled to sum to 1 at the end.
void ComputeBlend2dFreeformDirectionalWeights(const Blend2dDataConstant& data, float* childWeights, int32_t*,
                                              Vector2f* childVectors, float x, float y)
{
    const uint32_t count = data.m_ChildPositionArray.size;
    if (count == 0)
        return;
    const Vector2f* positions = data.m_ChildPositionArray.begin();
    const float* magnitudes = data.m_ChildMagnitudeArray.begin();
    const Vector2f* pairVectors = data.m_ChildPairVectorArray.begin();
    const float* pairInverses = data.m_ChildPairAvgMagInvArray.begin();
    const MotionNeighborList* lists = data.m_ChildNeighborListArray.begin();
    const float inputLength = std::sqrt(x * x + y * y);
    const bool atOrigin = x == 0.0f && y == 0.0f;
    bool anyChildAtOrigin = false;
    for (uint32_t i = 0; i < count; ++i)
    {
        const Vector2f& p = positions[i];
        // Stays 0 for a child at the origin and for an input at the origin, where no angle exists.
        // Influence replaces the angles in those cases.
        float angle = 0.0f;
        if (IsOrigin(p))
            anyChildAtOrigin = true;
        else if (!atOrigin)
        {
            const float cosine = (p.x * x + p.y * y) / (std::sqrt(p.x * p.x + p.y * p.y) * inputLength);
            // Rounding can push the cosine of nearly parallel vectors just past 1, for which acos
            // gives NaN.
            angle = std::acos(std::max(-1.0f, std::min(1.0f, cosine)));
            // Negative when the input lies clockwise of the child: child (1, 0) and input (0, -1)
            // give a cross product of -1 and an angle of -pi / 2.
            if (p.x * y - p.y * x < 0.0f)
                angle = -angle;
        }
        // The radius part is positive when the input is farther out than the child.
        childVectors[i] = Vector2f(angle, inputLength - magnitudes[i]);
    }
    float sum = 0.0f;
    // Without a child at the origin the per-pair origin tests can be dropped, and whether the
    // input is at the origin is settled once per call. Both branches have to compute the same
    // formula, so a change to one belongs in the other and in Influence.
    if (!anyChildAtOrigin)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            const OffsetArray<uint32_t>& neighbours = lists[i].m_NeighborArray;
            const float weight =
                atOrigin ? DirectionalWeightAwayFromOrigin<true>(pairVectors, pairInverses, count, i, neighbours.begin(),
                                                                 neighbours.size, childVectors[i].x, childVectors[i].y)
                         : DirectionalWeightAwayFromOrigin<false>(pairVectors, pairInverses, count, i, neighbours.begin(),
                                                                  neighbours.size, childVectors[i].x, childVectors[i].y);
            childWeights[i] = weight;
            sum += weight;
        }
    }
    else
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            float weight = 1.0f - std::fabs(std::trunc(childVectors[i].x)) / kPi;
            const bool iAtOrigin = IsOrigin(positions[i]);
            const OffsetArray<uint32_t>& neighbours = lists[i].m_NeighborArray;
            for (uint32_t k = 0; k < neighbours.size; ++k)
            {
                const uint32_t j = neighbours[k];
                const uint32_t pair = j * count + i;
                const float influence = Influence(pairVectors[pair], pairInverses[pair], childVectors, i, j, iAtOrigin,
                                                  IsOrigin(positions[j]), atOrigin);
                // The same early end as in DirectionalWeightAwayFromOrigin.
                if (influence <= 0.0f)
                {
                    weight = 0.0f;
                    break;
                }
                weight = std::min(weight, influence);
            }
            childWeights[i] = weight;
            sum += weight;
        }
    }
    // When every child was ruled out, all share evenly instead of dividing by 0.
    if (sum > 0.0f)
    {
        for (uint32_t i = 0; i < count; ++i)
            childWeights[i] /= sum;
    }
    else
    {
        for (uint32_t i = 0; i < count; ++i)
            childWeights[i] = 1.0f / float(count);
    }
}

void ComputeBlend2dFreeformCartesianWeights(const Blend2dDataConstant& data, float* childWeights, int32_t*,
                                            Vector2f* childVectors, float x, float y)
{
    const uint32_t count = data.m_ChildPositionArray.size;
    if (count == 0)
        return;
    const Vector2f* positions = data.m_ChildPositionArray.begin();
    // Offset of the input from each child, the counterpart of the angle and radius used by the
    // directional variant.
    for (uint32_t i = 0; i < count; ++i)
        childVectors[i] = Vector2f(x - positions[i].x, y - positions[i].y);
    for (uint32_t i = 0; i < count; ++i)
    {
        float weight = 1.0f;
        const OffsetArray<uint32_t>& neighbours = data.m_ChildNeighborListArray[i].m_NeighborArray;
        for (uint32_t k = 0; k < neighbours.size; ++k)
        {
            const uint32_t j = neighbours[k];
            // A child does not limit its own weight.
            if (j == i)
                continue;
            const uint32_t pair = j * count + i;
            const Vector2f& pairVector = data.m_ChildPairVectorArray[pair];
            // Here the pair's inverse scales the whole projection. With offset (0.5, 0), pair
            // vector (2, 0) and inverse 0.25 the influence is 1 - 1 * 0.25 = 0.75.
            const float influence = 1.0f - (childVectors[i].x * pairVector.x + childVectors[i].y * pairVector.y) *
                                               data.m_ChildPairAvgMagInvArray[pair];
            if (influence < 0.0f)
            {
                weight = 0.0f;
                break;
            }
            // The neighbour that the input has moved towards most decides the weight, and the
            // order of neighbours does not matter.
            weight = std::min(weight, influence);
        }
        childWeights[i] = weight;
    }
    // Needed because the minimums do not sum to 1 by themselves. If all are 0, every child gets an
    // equal share.
    Normalize(childWeights, count);
}

void ComputeBlendChildWeights(const BlendTreeNodeConstant& node, BlendTreeNodeWeights& nodeWeights, float* childWeights, float x,
                              float y)
{
    // A node without data for its blend type, or of a type not listed, writes no weights. 1D nodes
    // ignore y.
    switch (node.m_BlendType)
    {
    case kBlend1d:
        if (const Blend1dDataConstant* data = node.m_Blend1dData.Get())
            ComputeBlend1dWeights(*data, childWeights, x);
        break;
    case kBlend2dSimpleDirectional:
        if (const Blend2dDataConstant* data = node.m_Blend2dData.Get())
            ComputeBlend2dSimpleDirectionalWeights(*data, childWeights, x, y);
        break;
    case kBlend2dFreeformDirectional:
        if (const Blend2dDataConstant* data = node.m_Blend2dData.Get())
            ComputeBlend2dFreeformDirectionalWeights(*data, childWeights, nodeWeights.m_NeighbourScratch,
                                                     nodeWeights.m_ChildVectors, x, y);
        break;
    case kBlend2dFreeformCartesian:
        if (const Blend2dDataConstant* data = node.m_Blend2dData.Get())
            ComputeBlend2dFreeformCartesianWeights(*data, childWeights, nodeWeights.m_NeighbourScratch,
                                                   nodeWeights.m_ChildVectors, x, y);
        break;
    default:
        break;
    }
}

// Walks the nodes once from the root, passing weights down: a child weighing 0.25 whose own child
// weighs 0.5 gives that one 0.125. This works because parents come before their children, so a
// node's weight is final when it is reached. Clips with weight are written as leaves, and the
// number written is returned.
uint32_t ComputeBlendTreeLeaves(const BlendTreeConstant& tree, const BlendTreeWorkspace& workspace, BlendTreeOutput& output,
                                BlendTreeNodeWeights& nodeWeights, const AnimationSet* animationSet, uint32_t indexOffset)
{
    const uint32_t nodeCount = tree.m_NodeArray.size;
    if (nodeCount == 0)
        return 0;
    const OffsetPtr<BlendTreeNodeConstant>* nodes = tree.m_NodeArray.begin();
    // Nodes no parent weighs keep 0, whatever the scratch held before.
    float* weights = nodeWeights.m_NodeWeights;
    weights[0] = 1.0f;
    for (uint32_t i = 1; i < nodeCount; ++i)
        weights[i] = 0.0f;
    BlendTreeLeaf* leaves = output.m_Leaves;
    const uint32_t capacity = output.m_Capacity;
    // Continues from the duration already in the output, so several trees can add to one output.
    // The caller sets the starting value.
    float duration = output.m_Duration;
    // leaf counts every clip node and written only the recorded ones. With clip weights 0.5, 0 and
    // 0.5, the third clip is found at indexOffset + 2 in the set but is stored as record 1.
    uint32_t leaf = 0;
    uint32_t written = 0;
    for (uint32_t i = 0; i < nodeCount; ++i)
    {
        const BlendTreeNodeConstant& node = *nodes[i];
        const float weight = weights[i];
        if (node.m_ClipID != kNoClip)
        {
            if (weight > 0.0f)
            {
                // The node's factor may be negative, which plays the clip in reverse. The sign
                // goes into m_Reverse and the duration below uses the absolute value.
                const float clipDuration = GetAnimationSetClipLength(animationSet, leaf + indexOffset) * node.m_Duration;
                if (written < capacity)
                {
                    BlendTreeLeaf& record = leaves[written];
                    record.m_Weight = weight;
                    record.m_ClipID = node.m_ClipID;
                    record.m_Reverse = clipDuration < 0.0f;
                    record.m_Mirror = node.m_Mirror;
                    record.m_CycleOffset = node.m_CycleOffset;
                    ++written;
                }
                // A weighted mean of the clip durations: 2 and 4 seconds at 0.25 and 0.75 add up
                // to 3.5. A leaf beyond the capacity is not recorded but still counts here.
                duration += weight * std::fabs(clipDuration);
            }
            // Advances for clips of weight 0 too, otherwise the following clips would read the
            // length of the wrong set entry.
            ++leaf;
        }
        else if (const uint32_t children = node.m_ChildIndices.size)
        {
            const float x = ReadBlendParameter(workspace, node.m_BlendEventID);
            const float y = node.m_BlendType != kBlend1d ? ReadBlendParameter(workspace, node.m_BlendEventYID) : 0.0f;
            // One scratch array serves all nodes, so its weights must be handed to the children
            // before the next node is processed.
            float* childWeights = nodeWeights.m_ChildWeights;
            ComputeBlendChildWeights(node, nodeWeights, childWeights, x, y);
            const uint32_t* indices = node.m_ChildIndices.begin();
            // The weight is assigned, not added, so a node listed under two parents keeps only
            // what the later one gives it.
            for (uint32_t k = 0; k < children; ++k)
                weights[indices[k]] = childWeights[k] * weight;
        }
    }
    output.m_Duration = duration;
    return written;
}

// An upper bound on the clips that can have weight at once, whatever the parameters are, found
// from the structure alone.
uint32_t GetBlendTreeMaxLeafCount(const BlendTreeConstant& tree)
{
    const uint32_t nodeCount = tree.m_NodeArray.size;
    if (nodeCount == 0)
        return 0;
    // Children come after their parents: counted from the last node back.
    std::vector<uint32_t> counts(nodeCount, 0);
    for (uint32_t i = nodeCount; i-- > 0;)
    {
        const BlendTreeNodeConstant& node = *tree.m_NodeArray[i];
        uint32_t count = node.m_ClipID != kNoClip ? 1 : 0;
        uint32_t previous = 0;
        for (uint32_t k = 0; k < node.m_ChildIndices.size; ++k)
        {
            const uint32_t child = node.m_ChildIndices[k];
            // A child index that does not lie after its parent, or is past the end, counts as 0,
            // because its entry is not computed yet or does not exist.
            const uint32_t childCount = child > i && child < nodeCount ? counts[child] : 0;
            if (node.m_BlendType == kBlend1d)
            {
                // At most two neighbouring children blend at once.
                count = std::max(count, childCount + previous);
                // Keeps the left neighbour's count for the next sum. Children with counts 1, 2 and
                // 1 give sums of 1, 3 and 3, so the node needs 3, where a 2D node would add them
                // all to 4.
                previous = childCount;
            }
            else
                count += childCount;
        }
        counts[i] = count;
    }
    // Node 0 is the root, so its count covers the whole tree.
    return counts[0];
}
}
