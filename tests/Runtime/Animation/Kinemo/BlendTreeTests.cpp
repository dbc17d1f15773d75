// Blend trees and states: the 1D and 2D child weights, leaf records and
// durations, the most clips a tree blends, and a state's leaf lists, duration
// and time.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>
#include "Runtime/Animation/Kinemo/StateEvaluation.h"
#include "tests/Runtime/Animation/Kinemo/KinemoTestSupport.h"

using namespace kinemo_test;

namespace
{
#include "tests/Runtime/Animation/Kinemo/KinemoReference.inc"

// The scratch and parameters one tree evaluates with.
class TreeScratch
{
public:
    // The node arrays hold one entry per node, so nodes must cover the whole tree: a 1D tree of
    // three clips needs 4, the root and its leaves. Capacity is the number of leaf records,
    // counted apart from the nodes. The defaults are built from m_Parameters, which works because
    // that member is declared, and so initialised, before m_Values.
    TreeScratch(ConstantFactory& f, const std::vector<Parameter>& parameters, uint32_t nodes, uint32_t capacity)
        : m_Parameters(f.Parameters(parameters))
        , m_Values(f.Defaults(m_Parameters))
        , m_Leaves(capacity)
        , m_NodeWeights(nodes, 0.0f)
        , m_ChildWeights(nodes, 0.0f)
        , m_Scratch(nodes, 0)
        , m_Vectors(nodes)
    {
        // The three public structs keep raw pointers into this object's own vectors. Resizing one
        // of the vectors, or copying the scratch, would leave a struct pointing at the wrong
        // storage.
        workspace.m_ValueConstants = m_Parameters;
        workspace.m_Values = m_Values;
        output.m_Leaves = m_Leaves.data();
        output.m_Capacity = capacity;
        weights.m_NodeWeights = m_NodeWeights.data();
        weights.m_ChildWeights = m_ChildWeights.data();
        weights.m_NeighbourScratch = m_Scratch.data();
        weights.m_ChildVectors = m_Vectors.data();
    }

    // The slot counts among the float values, not among all parameters. The reference lets a test
    // change the input between two evaluations.
    float& Float(uint32_t slot) { return m_Values->m_FloatValues[slot]; }
    // Tests fill these with leftovers to show that an evaluation starts from its own weights and
    // not from the last one's.
    std::vector<float>& NodeWeights() { return m_NodeWeights; }

    // The leaves' weights by clip ID, 0 for clips without a record.
    std::vector<float> WeightsOf(const std::vector<uint32_t>& clips) const
    {
        // The scan covers the whole capacity, not just the records one evaluation wrote. If a clip
        // has several records, the last one's weight is returned, not their sum.
        std::vector<float> result(clips.size(), 0.0f);
        for (const BlendTreeLeaf& leaf : m_Leaves)
            for (size_t i = 0; i < clips.size(); ++i)
                if (leaf.m_ClipID == clips[i])
                    result[i] = leaf.m_Weight;
        return result;
    }

    // Passed together to EvaluateBlendTree: the parameters to read, the records to fill and the
    // working weights.
    BlendTreeWorkspace workspace;
    BlendTreeOutput output;
    BlendTreeNodeWeights weights;

private:
    // Keep these two in this order, since the constructor builds the second from the first.
    ValueArrayConstant* m_Parameters;
    ValueArray* m_Values;
    std::vector<BlendTreeLeaf> m_Leaves;
    std::vector<float> m_NodeWeights, m_ChildWeights;
    std::vector<int32_t> m_Scratch;
    std::vector<Vector2f> m_Vectors;
};

// One node of a hand-written tree. Its position in the spec list is its node index, and node 0 is
// the root.
struct NodeSpec
{
    uint32_t type;
    // kNoClip for a node that only blends its children.
    uint32_t clip;
    // Indices into the same spec list. An empty list makes the node a leaf.
    std::vector<uint32_t> children;
};

// A tree of the given nodes, every inner node blending by "X" (and "Y").
BlendTreeConstant* MakeTree(ConstantFactory& f, const std::vector<NodeSpec>& specs)
{
    // Neither thresholds nor positions are filled in, so such a tree can be counted as it stands,
    // but a test that evaluates it has to add the blend data first.
    BlendTreeConstant* tree = NewInAllocator<BlendTreeConstant>(f.Allocator());
    tree->m_NodeArray.size = uint32_t(specs.size());
    // An offset pointer stores the distance from its own address, so the array is allocated at its
    // final place before any entry is set.
    OffsetPtr<BlendTreeNodeConstant>* nodes =
        NewArrayInAllocator<OffsetPtr<BlendTreeNodeConstant>>(f.Allocator(), tree->m_NodeArray.size);
    tree->m_NodeArray.data.Set(nodes);
    for (size_t i = 0; i < specs.size(); ++i)
    {
        BlendTreeNodeConstant* node = CreateBlendTreeNodeConstant(f.Allocator(), 4);
        node->m_BlendType = specs[i].type;
        node->m_ClipID = specs[i].clip;
        // A positive duration plays the clip forwards; a negative one would mark the leaf as
        // reversed.
        node->m_Duration = 1.0f;
        node->m_ChildIndices.size = uint32_t(specs[i].children.size());
        // A leaf has a count of 0 here and gets an array without entries.
        uint32_t* children = NewArrayInAllocator<uint32_t>(f.Allocator(), node->m_ChildIndices.size);
        for (size_t k = 0; k < specs[i].children.size(); ++k)
            children[k] = specs[i].children[k];
        node->m_ChildIndices.data.Set(children);
        nodes[i].Set(node);
    }
    return tree;
}

// Reads the root's 2D data, so the tree has to come from Tree2d; the nodes of MakeTree get none.
const Blend2dDataConstant& Data2d(const BlendTreeConstant& tree) { return *tree.m_NodeArray[0]->m_Blend2dData; }

// Weighs the children directly, without evaluating the tree. Every child gets clip 1 because the
// clips play no part in the weights.
std::vector<float> SimpleDirectional(ConstantFactory& f, const std::vector<Vector2f>& positions, float x, float y)
{
    const BlendTreeConstant* tree =
        f.Tree2d(kBlend2dSimpleDirectional, "X", "Y", positions, std::vector<uint32_t>(positions.size(), 1));
    // No expected weight is negative, so a child the function leaves unwritten shows up as -1.
    std::vector<float> weights(positions.size(), -1.0f);
    ComputeBlend2dSimpleDirectionalWeights(Data2d(*tree), weights.data(), x, y);
    return weights;
}

// A tolerance of 0 asks for the exact value. A failed size check returns from this helper alone,
// which keeps the loop from reading past the shorter list while the calling test goes on.
void ExpectWeights(const std::vector<float>& actual, const std::vector<float>& expected, float tolerance, const char* what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " child " << i;
}
}

TEST(BlendTrees, OneDimensionalWeightsNeighbouringThresholds)
{
    // Between two thresholds the weight falls linearly with distance. For -2 and 4 at 0.5 the span
    // is 6: the right child gets (0.5 + 2) / 6 = 5/12 and the left one the remaining 7/12. With 0,
    // 1, 1, 2 at 1.5 it is the second of the equal thresholds that borders the gap, so that one
    // shares with the last child.
    const struct
    {
        std::vector<float> thresholds;
        float x;
        std::vector<float> weights;
    } cases[] = {
        {{0, 1, 2}, 0.5f, {0.5f, 0.5f, 0}},
        {{0, 1, 2}, 3.0f, {0, 0, 1}},  // clamped to the last
        {{0, 1, 2}, -1.0f, {1, 0, 0}}, // clamped to the first
        {{0, 1, 2}, 1.0f, {0, 1, 0}},
        {{0, 1, 1, 2}, 1.0f, {0, 1, 0, 0}}, // equal thresholds: the first takes it
        {{0, 1, 1, 2}, 1.5f, {0, 0, 0.5f, 0.5f}},
        {{1, 1, 1}, 1.0f, {1, 0, 0}},
        {{-2, 4}, 0.5f, {7.0f / 12.0f, 5.0f / 12.0f}},
    };
    for (const auto& c : cases)
    {
        ConstantFactory f;
        const BlendTreeConstant* tree = f.Tree1d("X", c.thresholds, std::vector<uint32_t>(c.thresholds.size(), 1));
        // Starting at -1 shows that children outside the blended pair are written as 0 and not
        // skipped.
        std::vector<float> weights(c.thresholds.size(), -1.0f);
        ComputeBlend1dWeights(*tree->m_NodeArray[0]->m_Blend1dData, weights.data(), c.x);
        ExpectWeights(weights, c.weights, 1e-6f, "1D");
        // The sum is tested on its own because the tolerance per child would let small errors add
        // up over the list.
        float sum = 0.0f;
        for (float w : weights)
            sum += w;
        EXPECT_FLOAT_EQ(sum, 1.0f);
    }
}

TEST(BlendTrees, SimpleDirectionalWeighsTheTwoNeighbourDirections)
{
    // The input is split along the two directions around it. At (0.25, 0.25) each direction takes
    // 0.25, and the 0.5 left over goes to the child at the origin.
    ConstantFactory f;
    const std::vector<Vector2f> withOrigin{{0, 0}, {1, 0}, {0, 1}};
    const std::vector<Vector2f> withoutOrigin{{1, 0}, {0, 1}};
    ExpectWeights(SimpleDirectional(f, withOrigin, 0.5f, 0.5f), {0, 0.5f, 0.5f}, 1e-6f, "between");
    ExpectWeights(SimpleDirectional(f, withOrigin, 0.25f, 0.25f), {0.5f, 0.25f, 0.25f}, 1e-6f, "inside");
    // Without a child at the origin the left-over 0.5 is shared evenly: 0.25 + 0.5 / 2 = 0.5 each.
    // At the origin itself the whole 1 is left over, which again gives 0.5 each.
    ExpectWeights(SimpleDirectional(f, withoutOrigin, 0.25f, 0.25f), {0.5f, 0.5f}, 1e-6f, "remainder spread");
    ExpectWeights(SimpleDirectional(f, withoutOrigin, 0.0f, 0.0f), {0.5f, 0.5f}, 1e-6f, "at the origin");
    ExpectWeights(SimpleDirectional(f, withOrigin, 0.0f, 0.0f), {1, 0, 0}, 0.0f, "at the origin child");
    // A child exactly in the input's direction is not on the positive side.
    ExpectWeights(SimpleDirectional(f, withOrigin, 2.0f, 0.0f), {1, 0, 0}, 0.0f, "along a child");
    // The parts 2 and 0.001 add up to more than 1, so they are scaled down: 2 / 2.001 is about
    // 0.9995 and 0.001 / 2.001 about 0.0005.
    ExpectWeights(SimpleDirectional(f, withOrigin, 2.0f, 0.001f), {0, 0.9995f, 0.0005f}, 1e-4f, "just above it");
    // Two children at the origin give no weight at all, so callers can't count on a sum of 1.
    // LeavesCarryWeightClipReverseAndDuration uses the same layout for a tree that plays nothing.
    ExpectWeights(SimpleDirectional(f, {{0, 0}, {1, 0}, {0, 0}}, 0.5f, 0.5f), {0, 0, 0}, 0.0f, "two origins");
    ExpectWeights(SimpleDirectional(f, {{3, 4}}, 0.5f, 0.5f), {1}, 0.0f, "one child");
}

TEST(BlendTrees, FreeformWeightsMatchNumpy)
{
    ConstantFactory f;
    // The included tables have to agree with the sizes below: eight positions, and eight weights
    // per reference for both blend types.
    std::vector<Vector2f> positions;
    for (const auto& p : kReferencePositions)
        positions.emplace_back(p[0], p[1]);
    const BlendTreeConstant* directional = f.Tree2d(kBlend2dFreeformDirectional, "X", "Y", positions, {0, 1, 2, 3, 4, 5, 6, 7});
    const BlendTreeConstant* cartesian = f.Tree2d(kBlend2dFreeformCartesian, "X", "Y", positions, {0, 1, 2, 3, 4, 5, 6, 7});
    // One entry per child. Both functions use these as working space, so one pair of buffers
    // serves all the calls in this test.
    std::vector<int32_t> scratch(8);
    std::vector<Vector2f> vectors(8);
    for (const auto& reference : kReferenceFreeform)
    {
        // The same list takes the directional and then the Cartesian weights, so the first result
        // has to be compared before the second call overwrites it.
        std::vector<float> weights(8);
        ComputeBlend2dFreeformDirectionalWeights(Data2d(*directional), weights.data(), scratch.data(), vectors.data(),
                                                 reference.x, reference.y);
        ExpectWeights(weights, std::vector<float>(reference.directional, reference.directional + 8), 1e-5f, "directional");
        ComputeBlend2dFreeformCartesianWeights(Data2d(*cartesian), weights.data(), scratch.data(), vectors.data(), reference.x,
                                               reference.y);
        ExpectWeights(weights, std::vector<float>(reference.cartesian, reference.cartesian + 8), 1e-5f, "cartesian");
    }

    // Cartesian weights that all fall to 0 become 1/n, as the directional ones do.
    const BlendTreeConstant* pair = f.Tree2d(kBlend2dFreeformCartesian, "X", "Y", {{0, 0}, {1, 0}}, {0, 1});
    // The factory built this data in writable memory; only the accessor makes it const, so the
    // cast may be used to bend a single pair vector.
    Blend2dDataConstant& data = const_cast<Blend2dDataConstant&>(Data2d(*pair));
    data.m_ChildPairVectorArray[1] = Vector2f(1, 0); // child 1 against child 0 now points away
    std::vector<float> two(2);
    // The input (3, 0) lies beyond both children along x, so neither keeps any influence and each
    // gets 1/2. The buffers are longer than the two entries needed here.
    ComputeBlend2dFreeformCartesianWeights(data, two.data(), scratch.data(), vectors.data(), 3.0f, 0.0f);
    ExpectWeights(two, {0.5f, 0.5f}, 0.0f, "zero sum");
}

// Child i's weight from the pairwise influence, neighbour by neighbour.
std::vector<float> PairwiseDirectionalWeights(const Blend2dDataConstant& data, const Vector2f* vectors, float x, float y)
{
    // The vectors must be the ones ComputeBlend2dFreeformDirectionalWeights filled for this same
    // input, so that call comes first.
    const uint32_t count = data.m_ChildPositionArray.size;
    std::vector<float> weights(count);
    float sum = 0.0f;
    for (uint32_t i = 0; i < count; ++i)
    {
        // The starting weight drops with the whole part of x, cut towards zero: 0.9 still starts
        // at 1, while 2.5 starts at 1 - 2 / pi, about 0.36. The results are compared bit for bit,
        // so the arithmetic has to stay in this form.
        float weight = 1.0f - std::fabs(std::trunc(vectors[i].x)) / 3.14159265358979323846f;
        for (uint32_t j : data.m_ChildNeighborListArray[i].m_NeighborArray)
        {
            const float influence = FreeformDirectionalInfluence(data, vectors, i, j, x, y);
            // A single neighbour without positive influence rules the child out, whatever the
            // others say. The 0 is still stored below.
            if (influence <= 0.0f)
            {
                weight = 0.0f;
                break;
            }
            // The strictest neighbour decides; influences are not multiplied or averaged.
            weight = std::min(weight, influence);
        }
        weights[i] = weight;
        sum += weight;
    }
    // Scaled to a sum of 1. If every child was ruled out the sum is 0, and an even 1/n takes the
    // place of a division by zero.
    for (float& weight : weights)
        weight = sum > 0.0f ? weight / sum : 1.0f / float(count);
    return weights;
}

TEST(BlendTrees, FreeformDirectionalWeightsEqualThePairwiseInfluences)
{
    // Children on one ray (pair angle 0), opposite ones, one nearly at the
    // origin; inputs along the children, between them, near and at the origin.
    ConstantFactory f;
    const std::vector<Vector2f> positions{{1, 0}, {2, 0}, {0, 1}, {-1, 0}, {0, -2}, {0.7f, 0.7f}, {-3, -3}, {1e-4f, 0}};
    const BlendTreeConstant* tree = f.Tree2d(kBlend2dFreeformDirectional, "X", "Y", positions, {0, 1, 2, 3, 4, 5, 6, 7});
    const Blend2dDataConstant& data = Data2d(*tree);
    const std::vector<Vector2f> inputs{{1, 0},     {2, 0},  {1.5f, 0},   {0.5f, 0.5f}, {-1, 0},    {0, 0},
                                       {1e-6f, 0}, {0, -3}, {-2, -2.5f}, {4, 4},       {0.1f, -7}, {-0.3f, 0.2f}};
    std::vector<int32_t> scratch(8);
    std::vector<Vector2f> vectors(8);
    for (const Vector2f& input : inputs)
    {
        std::vector<float> weights(8);
        // Fills the vectors that the pairwise reference reads on the next line, so the two calls
        // can't be swapped.
        ComputeBlend2dFreeformDirectionalWeights(data, weights.data(), scratch.data(), vectors.data(), input.x, input.y);
        const std::vector<float> expected = PairwiseDirectionalWeights(data, vectors.data(), input.x, input.y);
        // Exact equality, not a tolerance: a shortcut in the evaluated version must round just as
        // the plain loop over the neighbours does.
        for (size_t i = 0; i < weights.size(); ++i)
            EXPECT_EQ(weights[i], expected[i]) << "child " << i << " at (" << input.x << ", " << input.y << ")";
    }
}

TEST(BlendTrees, LeavesCarryWeightClipReverseAndDuration)
{
    ConstantFactory f;
    // Clips of 1, 2 and 3 seconds at indices 0 to 2 of the set.
    ClipMuscleConstant clips[3];
    AnimationSetClip entries[3];
    // Clip i lasts i + 1 seconds, so a duration tells which entries of the set were read.
    for (uint32_t i = 0; i < 3; ++i)
    {
        clips[i].m_StopTime = float(i + 1);
        entries[i].m_Clip = &clips[i];
    }
    // The set points at the arrays above, which have to stay alive through every evaluation in
    // this test.
    AnimationSet set;
    set.m_ClipCount = 3;
    set.m_ClipArray = entries;

    // The IDs 10, 20 and 30 only label the records. The clip's length is found by the leaf's
    // position in the tree plus the index offset.
    BlendTreeConstant* tree = f.Tree1d("X", {0, 1, 2}, {10, 20, 30});
    TreeScratch scratch(f, {{"X", kFloatValue}}, 4, 4);
    // 1.5 is halfway between the thresholds 1 and 2, so the leaves weigh 0, 0.5 and 0.5, and the
    // duration is 0.5 * 2 + 0.5 * 3 = 2.5.
    scratch.Float(0) = 1.5f;
    EvaluateBlendTree(*tree, scratch.workspace, scratch.output, scratch.weights, &set, 0);
    // The leaf of weight 0 writes nothing but still counts: clip 30 reads index 2.
    EXPECT_EQ(scratch.output.m_Leaves[0].m_ClipID, 20u);
    EXPECT_EQ(scratch.output.m_Leaves[1].m_ClipID, 30u);
    // The first record past the written ones carries kNoClip, which marks the end of the list.
    EXPECT_EQ(scratch.output.m_Leaves[2].m_ClipID, kNoClip);
    EXPECT_FLOAT_EQ(scratch.output.m_Duration, 0.5f * 2.0f + 0.5f * 3.0f);

    // A reversed leaf, and an index offset past the set reading no clip.
    tree->m_NodeArray[2]->m_Duration = -1.0f;
    EvaluateBlendTree(*tree, scratch.workspace, scratch.output, scratch.weights, &set, 0);
    EXPECT_TRUE(scratch.output.m_Leaves[0].m_Reverse);
    EXPECT_FALSE(scratch.output.m_Leaves[1].m_Reverse);
    EXPECT_FLOAT_EQ(scratch.output.m_Duration, 2.5f);
    // With an offset of 2 the two weighted leaves look for entries 3 and 4 of a set of three. Both
    // count as 0 seconds and stay in the blend.
    EvaluateBlendTree(*tree, scratch.workspace, scratch.output, scratch.weights, &set, 2);
    EXPECT_FLOAT_EQ(scratch.output.m_Duration, 0.5f * 0.0f + 0.5f * 0.0f);

    // A missing parameter reads 0, whatever the scratch held before.
    BlendTreeConstant* missing = f.Tree1d("Missing", {0, 1}, {10, 20});
    // The leftover 0.7 would reach the leaf weights if the evaluation added to what it finds. An
    // input of 0 sits on the first threshold and gives exactly 1 and 0.
    std::fill(scratch.NodeWeights().begin(), scratch.NodeWeights().end(), 0.7f);
    EvaluateBlendTree(*missing, scratch.workspace, scratch.output, scratch.weights, &set, 0);
    ExpectWeights(scratch.WeightsOf({10, 20}), {1, 0}, 0.0f, "missing parameter");

    // A tree that weighs no leaf lasts a second.
    BlendTreeConstant* none = f.Tree2d(kBlend2dSimpleDirectional, "X", "Y", {{0, 0}, {0, 0}}, {10, 20});
    TreeScratch two(f, {{"X", kFloatValue}, {"Y", kFloatValue}}, 3, 4);
    two.Float(0) = 0.5f;
    EvaluateBlendTree(*none, two.workspace, two.output, two.weights, &set, 0);
    EXPECT_EQ(two.output.m_Leaves[0].m_ClipID, kNoClip);
    EXPECT_EQ(two.output.m_Duration, 1.0f);
    // A tree without any node takes the same fallback duration of 1 s.
    BlendTreeConstant empty;
    EvaluateBlendTree(empty, two.workspace, two.output, two.weights, &set, 0);
    EXPECT_EQ(two.output.m_Duration, 1.0f);

    // A node no parent weighs stays at 0 though the scratch held a weight.
    BlendTreeConstant* orphan = MakeTree(f, {{kBlend1d, kNoClip, {1}}, {kBlend1d, 10, {}}, {kBlend1d, 20, {}}});
    // MakeTree sets no thresholds, so they are added by hand. With a single threshold every input
    // clamps to it, and its value doesn't affect the result.
    Blend1dDataConstant* thresholds = NewInAllocator<Blend1dDataConstant>(f.Allocator());
    thresholds->m_ChildThresholdArray.size = 1;
    thresholds->m_ChildThresholdArray.data.Set(NewArrayInAllocator<float>(f.Allocator(), 1));
    orphan->m_NodeArray[0]->m_Blend1dData.Set(thresholds);
    std::fill(scratch.NodeWeights().begin(), scratch.NodeWeights().end(), 0.7f);
    // The call returns the number of records written. Had node 2 kept its 0.7, clip 20 would be a
    // second one.
    EXPECT_EQ(ComputeBlendTreeLeaves(*orphan, scratch.workspace, scratch.output, scratch.weights, &set, 0), 1u);
    EXPECT_EQ(scratch.output.m_Leaves[0].m_ClipID, 10u);
}

TEST(BlendTrees, MostClipsATreeBlendsAtOnce)
{
    ConstantFactory f;
    const uint32_t none = kNoClip;
    // Children of 1, 3 and 1 leaves: 1D blends two neighbours (3 + 1), 2D all (5).
    const std::vector<NodeSpec> nested = {{kBlend1d, none, {1, 2, 6}},
                                          {kBlend1d, 1, {}},
                                          {kBlend2dFreeformCartesian, none, {3, 4, 5}},
                                          {kBlend1d, 2, {}},
                                          {kBlend1d, 3, {}},
                                          {kBlend1d, 4, {}},
                                          {kBlend1d, 5, {}}};
    EXPECT_EQ(GetBlendTreeMaxLeafCount(*MakeTree(f, nested)), 4u);
    std::vector<NodeSpec> flat = nested;
    // Only the root's type changes. A 2D root can weigh all its children at once, so the count
    // becomes 1 + 3 + 1.
    flat[0].type = kBlend2dSimpleDirectional;
    EXPECT_EQ(GetBlendTreeMaxLeafCount(*MakeTree(f, flat)), 5u);
    // A 1D node with a clip of its own and one child of one leaf.
    EXPECT_EQ(GetBlendTreeMaxLeafCount(*MakeTree(f, {{kBlend1d, 7, {1}}, {kBlend1d, 8, {}}})), 1u);
    // This count takes in every leaf, whether or not they can play together, so it is 5 although
    // at most 4 blend. It is also the length the ID array below needs.
    EXPECT_EQ(CountBlendTreeLeaves(*MakeTree(f, nested)), 5u);
    uint32_t ids[5];
    GetBlendTreeLeafClipIDs(*MakeTree(f, nested), ids);
    EXPECT_EQ((std::vector<uint32_t>(ids, ids + 5)), (std::vector<uint32_t>{1, 2, 3, 4, 5}));

    // The set's capacity: two states of the largest tree, or 2 without trees.
    ValueArrayConstant* parameters = f.Parameters({{"X", kFloatValue}});
    // Five children in a 2D tree can all play together, so the set must hold 2 * 5 = 10 blended
    // clips.
    StateConstant* wide = f.State(
        "Wide", {}, {f.Tree2d(kBlend2dSimpleDirectional, "X", "X", {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {0, 0}}, {1, 2, 3, 4, 5})});
    ControllerConstant* controller = f.Controller({f.Layer(0)}, {f.Machine({wide})}, parameters);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(CreateAnimationSet(*controller, 5, f.Allocator())->m_BlendedClipCapacity, 10u);
    ControllerConstant* bare = f.Controller({f.Layer(0)}, {f.Machine({f.State("Bare", {}, {nullptr})})}, parameters);
    EXPECT_EQ(CreateAnimationSet(*bare, 0, f.Allocator())->m_BlendedClipCapacity, 2u);
}

TEST(States, SpeedTimingAndTheLeafLists)
{
    ConstantFactory f;
    ValueArrayConstant* parameters = f.Parameters({{"X", kFloatValue}});
    StateConstant* fast = f.State("Fast", {}, {f.SingleClip(1)}, 2.0f, true);
    StateConstant* back = f.State("Back", {}, {f.Tree1d("X", {0, 1}, {2, 3})}, -1.0f);
    StateConstant* still = f.State("Still", {}, {f.SingleClip(4)}, 0.0f);
    StateConstant* empty = f.State("Empty", {}, {nullptr});
    // Both are copied into the leaf lists, one entry per leaf, as the last part of this test
    // checks.
    back->m_Mirror = true;
    back->m_CycleOffset = 0.25f;
    const struct
    {
        StateConstant* state;
        float time, duration;
    } cases[] = {
        // 1 s at speed 2: 0.5 s, so 0.1 s is a fifth of it.
        {fast, 0.2f, 0.5f},
        // Reversed leaves, but the time still rises.
        {back, 0.1f, 1.0f},
        {still, 0.0f, std::numeric_limits<float>::infinity()},
        // No motion: no duration, the time steps by the seconds.
        {empty, 0.1f, 0.0f},
    };
    for (const auto& c : cases)
    {
        ControllerConstant* controller = f.Controller({f.Layer(0)}, {f.Machine({c.state})}, parameters);
        ASSERT_NE(controller, nullptr);
        ControllerRig rig(*controller, {{1, 1.0f}, {2, 1.0f}, {3, 1.0f}, {4, 1.0f}});
        rig.Float("X") = 0.5f;
        // One step of 0.1 s over a duration d moves the time by 0.1 / d: 0.2 for 0.5 s, and 0 for
        // the endless duration that speed 0 gives.
        rig.Step(0.1f);
        // After the step the memory already holds the new time, from which the next step goes on.
        // The output carries both ends of the step, here 0 and the new time.
        EXPECT_FLOAT_EQ(rig.Memory(0).m_CurrentStatePreviousTime, c.time) << c.state->m_NameID;
        EXPECT_EQ(rig.Memory(0).m_CurrentStateDuration, c.duration);
        EXPECT_FLOAT_EQ(rig.Output(0).m_CurrentStateOutput.m_NormalizedTime, c.time);
        EXPECT_EQ(rig.Output(0).m_CurrentStateOutput.m_PreviousNormalizedTime, 0.0f);
    }

    // The same state is placed in a new controller, whose construction numbers its leaves afresh.
    ControllerConstant* controller = f.Controller({f.Layer(0)}, {f.Machine({back})}, parameters);
    ControllerRig rig(*controller);
    rig.Float("X") = 0.25f;
    rig.Step(0.1f);
    const MotionSetOutput& leaves = rig.Output(0).m_CurrentStateOutput.m_MotionSetOutputArray[0];
    ASSERT_EQ(leaves.m_LeafCount, 2u);
    // A leaf's index is its list's offset plus its position in the tree, the same number that
    // looks up a clip in the animation set.
    EXPECT_EQ(leaves.m_LeafIndexArray[0], back->m_LeafInfoArray[0].m_IndexOffset);
    EXPECT_EQ(leaves.m_LeafIndexArray[1], back->m_LeafInfoArray[0].m_IndexOffset + 1);
    EXPECT_FLOAT_EQ(leaves.m_WeightArray[0], 0.75f);
    // The state's negative speed reverses both leaves, though the tree itself plays forwards.
    EXPECT_TRUE(leaves.m_ReverseArray[0] && leaves.m_ReverseArray[1]);
    EXPECT_TRUE(leaves.m_MirrorArray[1]);
    EXPECT_EQ(leaves.m_CycleOffsetArray[0], 0.25f);
    EXPECT_FALSE(rig.Output(0).m_CurrentStateOutput.m_IKOnFeet);
}

TEST(States, SyncedLayersTimeTheSharedState)
{
    ConstantFactory f;
    ValueArrayConstant* parameters = f.Parameters({{"X", kFloatValue}});
    // Motion set 0 plays a 2 s clip, motion set 1 a 1 s clip; none in set 2.
    StateConstant* state = f.State("Walk", {}, {f.SingleClip(1), f.SingleClip(2), nullptr});
    // The machine is told to keep three motion sets, one for each layer that plays it.
    StateMachineConstant* machine = f.Machine({state}, {}, 3);
    // The arguments are the machine, the motion set and whether this layer's weight takes part in
    // the timing.
    LayerConstant* synced = f.Layer(0, 1, true);
    synced->m_DefaultWeight = 0.25f;
    // Its weight of 0.5 has to stay out of the timing, hence the 0 expected for motion set 2.
    LayerConstant* untimed = f.Layer(0, 2, false);
    untimed->m_DefaultWeight = 0.5f;
    ControllerConstant* controller = f.Controller({f.Layer(0), synced, untimed}, {machine}, parameters);
    ASSERT_NE(controller, nullptr);
    ControllerRig rig(*controller, {{1, 2.0f}, {2, 1.0f}});
    rig.Step(0.1f);
    // These weights lie in the scratch memory of the step, so they are read straight after it.
    const float* timing = rig.ControllerScratch().m_MotionSetTimingWeightArray;
    EXPECT_EQ(timing[0], 1.0f);
    EXPECT_EQ(timing[1], 0.25f);
    EXPECT_EQ(timing[2], 0.0f);
    // 2 s weighed 1 - 0.25, 1 s weighed 0.25.
    EXPECT_FLOAT_EQ(rig.Memory(0).m_CurrentStateDuration, 1.75f);
    EXPECT_EQ(rig.Output(0).m_CurrentStateOutput.m_MotionSetOutputArray[2].m_LeafCount, 0u);
    // The automatic weight tells whether a motion set has anything to play: 1 with a tree and 0
    // without, whatever the layer's own weight is.
    EXPECT_EQ(rig.Memory(0).m_MotionSetAutoWeightArray[1], 1.0f);
    EXPECT_EQ(rig.Memory(0).m_MotionSetAutoWeightArray[2], 0.0f);
}
