// 1,000 2D freeform-directional blend trees of 8 clips each (the controllers of
// 1,000 animators sharing one set of 8 clips, their positions turned a little
// for each), evaluated at inputs that change every iteration (their weights,
// leaf records and weighted clip duration), against a plain glm loop computing
// the same weights, records and duration from the same positions and pair data. Each iteration runs both sides
// in turn; the counters give their medians and the ratio, the label the machine's
// load and LP_NUM_THREADS.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <benchmark/benchmark.h>
#include <glm/glm.hpp>
#include "Runtime/Animation/Kinemo/StateEvaluation.h"
#include "bench/Support/TakingTurns.h"
#include "tests/Runtime/Animation/Kinemo/KinemoTestSupport.h"

using namespace kinemo_test;

namespace
{
using Clock = std::chrono::steady_clock;

const int kTrees = 1000;
const int kClips = 8;
const float kPi = 3.14159265358979323846f;

// The anchor's copy of one tree: positions, magnitudes and per ordered pair the
// polar vector and inverse mean radius, as plain glm arrays.
struct GlmTree
{
    glm::vec2 positions[kClips];
    float magnitudes[kClips];
    // An entry at other * kClips + child belongs to that ordered pair, so other child 2 and child
    // 5 meet at index 21. The diagonal is copied too, but GlmEvaluate skips it.
    glm::vec2 pairVectors[kClips * kClips];
    float pairInverse[kClips * kClips];
    uint32_t clips[kClips];
    float lengths[kClips];
};

// A list of these ends at the first record whose clip is kNoClip; only the clip of that end record
// is written, so its other fields must not be read.
struct GlmLeaf
{
    float weight;
    uint32_t clip;
    bool reverse, mirror;
    float cycleOffset;
};

// The same algorithm written directly: angle and radius per child, the smallest
// influence of every other child, normalised; then the weighted leaves.
float GlmEvaluate(const GlmTree& tree, glm::vec2 input, GlmLeaf* leaves)
{
    glm::vec2 vectors[kClips];
    const float inputLength = glm::length(input);
    // An input exactly at the origin has no direction: inputLength is then 0, and the division by
    // it below has to be skipped.
    const bool atOrigin = input.x == 0.0f && input.y == 0.0f;
    for (int i = 0; i < kClips; ++i)
    {
        const glm::vec2 p = tree.positions[i];
        float angle = 0.0f;
        if (!atOrigin && (p.x != 0.0f || p.y != 0.0f))
        {
            // Rounding can carry the cosine of two parallel vectors just past 1, where acos
            // returns NaN; the clamp prevents that.
            angle = std::acos(glm::clamp(glm::dot(p, input) / (glm::length(p) * inputLength), -1.0f, 1.0f));
            // The sign of the 2D cross product tells the turning side: p = (1, 0) and input = (0,
            // 1) give 1, so the angle stays +pi/2, while input = (0, -1) gives -1 and makes it
            // -pi/2.
            if (p.x * input.y - p.y * input.x < 0.0f)
                angle = -angle;
        }
        // The radius difference stays unscaled here because its scale, the inverse mean radius,
        // differs from pair to pair.
        vectors[i] = glm::vec2(angle, inputLength - tree.magnitudes[i]);
    }
    float weights[kClips];
    float sum = 0.0f;
    for (int i = 0; i < kClips; ++i)
    {
        float weight = 1.0f - std::fabs(std::trunc(vectors[i].x)) / kPi;
        for (int j = 0; j < kClips; ++j)
        {
            if (j == i)
                continue;
            const int pair = j * kClips + i;
            const glm::vec2 a(tree.pairVectors[pair].x, tree.pairVectors[pair].y);
            // Without an input direction the pair's own angle stands in for the child's, so only
            // the radius term still varies with the input.
            const glm::vec2 q(atOrigin || a.x == 0.0f ? a.x : vectors[i].x, vectors[i].y * tree.pairInverse[pair]);
            // One minus the projection of q on a, in units of a's length: 1 where q is zero, 0
            // where the projection reaches a. With a = (0, 0.5) and q = (0, 0.25) it is 1 - 0.125
            // / 0.25 = 0.5.
            const float influence = 1.0f - glm::dot(a, q) / glm::dot(a, a);
            if (influence <= 0.0f)
            {
                // The weight is a minimum floored at 0, so no further child can change it and the
                // loop may stop.
                weight = 0.0f;
                break;
            }
            weight = std::min(weight, influence);
        }
        weights[i] = weight;
        sum += weight;
    }
    float duration = 0.0f;
    int written = 0;
    for (int i = 0; i < kClips; ++i)
    {
        // When no child has influence, all eight share equally at 0.125, which also avoids
        // dividing by zero.
        const float w = sum > 0.0f ? weights[i] / sum : 1.0f / float(kClips);
        if (w > 0.0f)
        {
            leaves[written++] = GlmLeaf{w, tree.clips[i], false, false, 0.0f};
            duration += w * tree.lengths[i];
        }
    }
    // With all eight clips weighted this is slot 8, so the caller's array needs kClips + 1
    // records.
    leaves[written].clip = kNoClip;
    return duration;
}

struct Scene
{
    ConstantFactory factory;
    std::vector<BlendTreeConstant*> trees;
    std::vector<GlmTree> glmTrees;
    ClipMuscleConstant clips[kClips];
    // These entries point into clips, and set points at them, so a Scene must stay where it was
    // built: a copy would still refer to the first one's arrays.
    AnimationSetClip entries[kClips];
    AnimationSet set;
    ValueArrayConstant* parameters = nullptr;
    ValueArray* values = nullptr;
    std::vector<BlendTreeLeaf> leaves;
    std::vector<float> nodeWeights, childWeights;
    std::vector<int32_t> scratch;
    std::vector<Vector2f> vectors;
    BlendTreeWorkspace workspace;
    BlendTreeOutput output;
    BlendTreeNodeWeights weights;

    Scene()
        : leaves(2 * kClips)
        , nodeWeights(kClips + 1)
        , childWeights(kClips + 1)
        , scratch(kClips + 1)
        , vectors(kClips + 1)
    {
        // The benchmark writes these by index: the input's x goes to float value 0, its y to float
        // value 1.
        parameters = factory.Parameters({{"Speed", kFloatValue}, {"Direction", kFloatValue}});
        values = factory.Defaults(parameters);
        for (int t = 0; t < kTrees; ++t)
        {
            // Eight directions at two speeds, turned a little more for each tree.
            std::vector<Vector2f> positions;
            std::vector<uint32_t> ids;
            for (int c = 0; c < kClips; ++c)
            {
                // The last tree is turned by 0.0007 * 999 = 0.70 radians, less than the 0.79
                // between neighbouring clips.
                const float angle = 2.0f * kPi * float(c) / float(kClips) + 0.0007f * float(t);
                const float radius = c % 2 == 0 ? 1.0f : 2.0f;
                positions.emplace_back(radius * std::cos(angle), radius * std::sin(angle));
                ids.push_back(uint32_t(c));
            }
            trees.push_back(factory.Tree2d(kBlend2dFreeformDirectional, "Speed", "Direction", positions, ids));
            // The anchor takes its magnitudes and pair data from the built tree, so both sides
            // start from the same numbers and neither is timed preparing them.
            const Blend2dDataConstant& data = *trees.back()->m_NodeArray[0]->m_Blend2dData;
            GlmTree copy;
            for (int c = 0; c < kClips; ++c)
            {
                copy.positions[c] = glm::vec2(positions[c].x, positions[c].y);
                copy.magnitudes[c] = data.m_ChildMagnitudeArray[uint32_t(c)];
                copy.clips[c] = ids[size_t(c)];
                copy.lengths[c] = 0.5f + 0.1f * float(c);
                // Every tree writes the same lengths, 0.5 to 1.2, into the shared clips, so
                // repeating this for each tree changes nothing.
                clips[c].m_StopTime = copy.lengths[c];
                entries[c].m_Clip = &clips[c];
            }
            for (int p = 0; p < kClips * kClips; ++p)
            {
                copy.pairVectors[p] =
                    glm::vec2(data.m_ChildPairVectorArray[uint32_t(p)].x, data.m_ChildPairVectorArray[uint32_t(p)].y);
                copy.pairInverse[p] = data.m_ChildPairAvgMagInvArray[uint32_t(p)];
            }
            glmTrees.push_back(copy);
        }
        set.m_ClipCount = kClips;
        set.m_ClipArray = entries;
        workspace.m_ValueConstants = parameters;
        workspace.m_Values = values;
        // The raw pointers from here on refer to vectors sized in the initialiser list; resizing
        // one later would leave its pointer dangling.
        output.m_Leaves = leaves.data();
        output.m_Capacity = uint32_t(leaves.size());
        weights.m_NodeWeights = nodeWeights.data();
        weights.m_ChildWeights = childWeights.data();
        weights.m_NeighbourScratch = scratch.data();
        weights.m_ChildVectors = vectors.data();
    }
};

glm::vec2 InputAt(int iteration, int tree)
{
    const float phase = 0.013f * float(iteration) + 0.37f * float(tree);
    // The speed runs between 0.25 and 1.75, so the input never reaches the origin and crosses the
    // inner ring of clips at radius 1 but not the outer one at 2.
    const float speed = 0.25f + 1.5f * (0.5f + 0.5f * std::sin(0.7f * phase));
    return glm::vec2(speed * std::cos(phase), speed * std::sin(phase));
}

void BM_FreeformDirectionalTreesOverGlm(benchmark::State& state)
{
    // Static, so the trees are built once even when the library calls this function repeatedly to
    // settle on an iteration count.
    static Scene s_Scene;
    Scene& scene = s_Scene;
    std::vector<GlmLeaf> glmLeaves(kClips + 1);
    std::vector<double> own, anchor;
    double ownDuration = 0.0, glmDuration = 0.0;
    float largestDifference = 0.0f;
    int iteration = 0;
    for (auto _ : state)
    {
        Clock::time_point start = Clock::now();
        // Restarted each iteration, so the check after the loop compares the sums of the last
        // iteration only.
        ownDuration = 0.0;
        for (int t = 0; t < kTrees; ++t)
        {
            // Both sides compute their input inside the timed span, so its cost falls on both
            // alike.
            const glm::vec2 input = InputAt(iteration, t);
            scene.values->m_FloatValues[0] = input.x;
            scene.values->m_FloatValues[1] = input.y;
            EvaluateBlendTree(*scene.trees[size_t(t)], scene.workspace, scene.output, scene.weights, &scene.set, 0);
            ownDuration += scene.output.m_Duration;
            benchmark::DoNotOptimize(scene.leaves.data());
        }
        own.push_back(MicrosecondsSince(start));

        start = Clock::now();
        glmDuration = 0.0;
        for (int t = 0; t < kTrees; ++t)
        {
            glmDuration += GlmEvaluate(scene.glmTrees[size_t(t)], InputAt(iteration, t), glmLeaves.data());
            benchmark::DoNotOptimize(glmLeaves.data());
        }
        anchor.push_back(MicrosecondsSince(start));

        // The last tree's records agree, weight for weight.
        for (int r = 0; r <= kClips && glmLeaves[size_t(r)].clip != kNoClip; ++r)
            largestDifference =
                std::max(largestDifference, std::fabs(glmLeaves[size_t(r)].weight - scene.leaves[size_t(r)].m_Weight));
        ++iteration;
    }
    // The duration tolerance is relative because the sum covers 1,000 trees: each weighted
    // duration lies between 0.5 and 1.2, so the sum is between 500 and 1,200 and may differ by
    // about 0.5 to 1.2.
    if (largestDifference > 1e-5f || std::fabs(ownDuration - glmDuration) > 1e-3 * std::fabs(glmDuration))
        state.SkipWithError("the two evaluations disagree");
    state.counters["duration"] = ownDuration;
    SetTurnCounters(state, "kinemo_us", own, "glm_us", anchor);
    state.SetLabel(LoadAndThreadsLabel());
}
BENCHMARK(BM_FreeformDirectionalTreesOverGlm)->Unit(benchmark::kMicrosecond);
}

BENCHMARK_MAIN();
