// Transform world matrices and change notification against glm products on the
// same poses; a behaviour update pass against a plain loop of virtual calls.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Scene/Behaviour.h"
#include "Runtime/Scene/BehaviourManager.h"
#include "Runtime/Scene/Transform.h"

namespace
{
// A local pose, fed unchanged to both the engine transforms and the glm products.
struct Pose
{
    Vector3f position;
    Quaternionf rotation;
    Vector3f scale;
};

std::vector<Pose> MakePoses(size_t count)
{
    // The fixed seed gives the same poses for the same count, so an engine benchmark and its glm
    // counterpart work on equal input.
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    // Scales stay near 1 because they multiply along a chain: even 256 factors of 1.25 or 0.8 come
    // to about 10^25 or 10^-25, still inside the normal range of float.
    std::uniform_real_distribution<float> scale(0.8f, 1.25f);
    std::vector<Pose> poses(count);
    for (Pose& pose : poses)
    {
        pose.position = Vector3f(unit(random), unit(random), unit(random));
        // Four independent values don't form a unit quaternion, so they are normalized to give a
        // pure rotation.
        pose.rotation = Normalize(Quaternionf(unit(random), unit(random), unit(random), unit(random)));
        pose.scale = Vector3f(scale(random), scale(random), scale(random));
    }
    return poses;
}

void InitializeOnce()
{
    // Reached through TransformTree's constructor, so the engine starts with the first tree and
    // later trees find it running.
    static bool s_Done = false;
    if (s_Done)
        return;
    s_Done = true;
    InitializeEngine();
}

// Transforms made through the class factory, linked by parent index (-1 for the root).
class TransformTree
{
public:
    // parents[i] must be smaller than i, as the parent is looked up among the transforms made so
    // far, and poses needs an entry for each parent index.
    TransformTree(const std::vector<int>& parents, const std::vector<Pose>& poses)
    {
        InitializeOnce();
        for (size_t i = 0; i < parents.size(); i++)
        {
            Transform* t = static_cast<Transform*>(ProduceObject(kClassTransform, 0, kMemBaseObject, kCreateObjectDefault));
            t->Reset();
            t->SetLocalTRS(poses[i].position, poses[i].rotation, poses[i].scale);
            // With kLocalPositionStays the pose set above remains relative to the new parent,
            // which is what the glm side computes with parent times local.
            if (parents[i] >= 0)
                t->SetParent(m_Transforms[parents[i]], kLocalPositionStays);
            m_Transforms.push_back(t);
        }
    }
    // Two passes: all child lists are emptied before the first transform is destroyed, so the
    // second pass can go in creation order, parents first, with no list still naming a destroyed
    // child.
    ~TransformTree()
    {
        for (Transform* t : m_Transforms)
            t->ClearChildrenRaw();
        for (Transform* t : m_Transforms)
            DestroyObject(t);
    }
    // Indices match those of the parents array: 0 is the root, and in a chain depth - 1 is the
    // leaf.
    Transform& operator[](size_t i) { return *m_Transforms[i]; }
    size_t size() const { return m_Transforms.size(); }

private:
    std::vector<Transform*> m_Transforms;
};

// A depth of 3 gives {-1, 0, 1}: a root with one child below each node but the last.
std::vector<int> ChainParents(int depth)
{
    std::vector<int> parents(depth);
    for (int i = 0; i < depth; i++)
        parents[i] = i - 1;
    return parents;
}

// Breadth-first: every node has four children down to the given number of levels.
std::vector<int> TreeParents(int levels)
{
    std::vector<int> parents = {-1};
    size_t levelBegin = 0;
    for (int level = 1; level < levels; level++)
    {
        // Taken before the pushes because parents grows in the loop. The range from levelBegin to
        // levelEnd is the previous level: index 0 first, then 1 to 4, then 5 to 20.
        const size_t levelEnd = parents.size();
        for (size_t p = levelBegin; p < levelEnd; p++)
            for (int c = 0; c < 4; c++)
                parents.push_back((int)p);
        levelBegin = levelEnd;
    }
    return parents;
}

glm::mat4 GlmLocal(const Pose& pose)
{
    // glm's constructor takes w first, while the engine's quaternion is read by field name.
    const glm::quat q(pose.rotation.w, pose.rotation.x, pose.rotation.y, pose.rotation.z);
    // translate and scale multiply on the right, so the result is translation times rotation times
    // scale: a point is scaled first and moved last.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(pose.position.x, pose.position.y, pose.position.z));
    m = m * glm::mat4_cast(q);
    return glm::scale(m, glm::vec3(pose.scale.x, pose.scale.y, pose.scale.z));
}

// Parents come before their children in the arrays, as in the trees above.
void GlmWorldMatrices(const std::vector<int>& parents, const std::vector<Pose>& poses, std::vector<glm::mat4>& world)
{
    // One product per node, since the parent's world matrix is already in the array. world must be
    // sized to parents beforehand.
    for (size_t i = 0; i < parents.size(); i++)
        world[i] = parents[i] < 0 ? GlmLocal(poses[i]) : world[parents[i]] * GlmLocal(poses[i]);
}

// ---- World matrices of a chain: the leaf is read after every level was invalidated ----

void BM_EngineChainLeafMatrix(benchmark::State& state)
{
    const int depth = (int)state.range(0);
    const std::vector<Pose> poses = MakePoses(depth);
    TransformTree tree(ChainParents(depth), poses);
    Matrix4x4f m;
    for (auto _ : state)
    {
        // Without this the matrices cached in one iteration could answer the next, and the leaf
        // would no longer cost a walk up the chain.
        tree[0].InvalidateMatrixCacheRecursive();
        benchmark::DoNotOptimize(tree[depth - 1].CalculateTransformMatrix(m));
        benchmark::DoNotOptimize(m);
    }
    // Items are levels of the chain, which makes depths 30 and 256 comparable per level.
    state.SetItemsProcessed(state.iterations() * depth);
}

void BM_GlmChainLeafMatrix(benchmark::State& state)
{
    const int depth = (int)state.range(0);
    const std::vector<Pose> poses = MakePoses(depth);
    const std::vector<int> parents = ChainParents(depth);
    std::vector<glm::mat4> world(depth);
    for (auto _ : state)
    {
        // There is no cache here, so all levels are multiplied again in each iteration without an
        // invalidating step.
        GlmWorldMatrices(parents, poses, world);
        benchmark::DoNotOptimize(world.back());
    }
    state.SetItemsProcessed(state.iterations() * depth);
}

// ---- A change at the root of a large subtree ----

void BM_EngineSubtreeChangeNotification(benchmark::State& state)
{
    const std::vector<int> parents = TreeParents((int)state.range(0));
    TransformTree tree(parents, MakePoses(parents.size()));
    float x = 0.0f;
    for (auto _ : state)
    {
        // Switches between 1 and 0, so each call sets a position different from the one before.
        // The comparison is exact because x holds no other values.
        x = x == 0.0f ? 1.0f : 0.0f;
        tree[0].SetLocalPosition(Vector3f(x, 0.0f, 0.0f));
    }
    // Just the root is set, but the whole subtree is counted, giving the cost per transform below
    // the change.
    state.SetItemsProcessed(state.iterations() * (int64_t)parents.size());
}

void BM_EngineSubtreeChangeAndMatrices(benchmark::State& state)
{
    const std::vector<int> parents = TreeParents((int)state.range(0));
    TransformTree tree(parents, MakePoses(parents.size()));
    float x = 0.0f;
    Matrix4x4f m;
    for (auto _ : state)
    {
        x = x == 0.0f ? 1.0f : 0.0f;
        tree[0].SetLocalPosition(Vector3f(x, 0.0f, 0.0f));
        // Index order asks for a parent's matrix before those of its children, so a child can
        // build on a result that is already there.
        for (size_t i = 0; i < tree.size(); i++)
            tree[i].CalculateTransformMatrix(m);
        benchmark::DoNotOptimize(m);
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)parents.size());
}

void BM_GlmSubtreeMatrices(benchmark::State& state)
{
    const std::vector<int> parents = TreeParents((int)state.range(0));
    const std::vector<Pose> poses = MakePoses(parents.size());
    std::vector<glm::mat4> world(parents.size());
    for (auto _ : state)
    {
        // The root's pose isn't changed here; the matrices are recomputed in full regardless.
        GlmWorldMatrices(parents, poses, world);
        benchmark::DoNotOptimize(world.back());
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)parents.size());
}

// ---- Behaviour update pass ----

class CountingBehaviour : public Behaviour
{
public:
    // Built directly, not through the class factory. node is given this, so the object must stay
    // at its address.
    CountingBehaviour()
        : Behaviour(kMemBaseObject, kCreateObjectDefault)
        , node(this)
    {
    }
    void Update() override { counter++; }
    // Empty, so the behaviour doesn't enter itself in a manager; the benchmark adds the nodes by
    // hand.
    void AddToManager() override {}
    void RemoveFromManager() override {}

    BehaviourListNode node;
    int counter = 0;
};

// Held by pointer so that a growing vector moves the pointers and not the behaviours, whose nodes
// refer back to them.
std::vector<std::unique_ptr<CountingBehaviour>> MakeBehaviours(int count)
{
    std::vector<std::unique_ptr<CountingBehaviour>> behaviours;
    for (int i = 0; i < count; i++)
        behaviours.push_back(std::make_unique<CountingBehaviour>());
    return behaviours;
}

void BM_BehaviourManagerPass(benchmark::State& state)
{
    // Declared before the manager, so the manager is destroyed first, while the nodes it was given
    // still exist.
    auto behaviours = MakeBehaviours((int)state.range(0));
    BehaviourManager manager;
    // The cast comes before the subtraction, so i % 4 == 0 gives -1 and not a wrapped unsigned
    // value. Orders run -1, 0, 1, 2, with 2,500 of the 10,000 behaviours in each.
    for (size_t i = 0; i < behaviours.size(); i++)
        manager.AddBehaviour(behaviours[i]->node, (int)(i % 4) - 1); // engine (-1) and script orders
    for (auto _ : state)
        manager.Update();
    benchmark::DoNotOptimize(behaviours[0]->counter);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PlainVirtualUpdateLoop(benchmark::State& state)
{
    auto behaviours = MakeBehaviours((int)state.range(0));
    // Base pointers keep the calls virtual, in plain creation order and without the manager's
    // orders.
    std::vector<Behaviour*> list;
    for (auto& b : behaviours)
        list.push_back(b.get());
    for (auto _ : state)
        for (Behaviour* b : list)
            b->Update();
    benchmark::DoNotOptimize(behaviours[0]->counter);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
}

BENCHMARK(BM_EngineChainLeafMatrix)->Arg(30)->Arg(256);
BENCHMARK(BM_GlmChainLeafMatrix)->Arg(30)->Arg(256);
// The argument is the number of levels: 1 + 4 + 16 + ... + 4096 = 5461 transforms.
BENCHMARK(BM_EngineSubtreeChangeNotification)->Arg(7);
BENCHMARK(BM_EngineSubtreeChangeAndMatrices)->Arg(7);
BENCHMARK(BM_GlmSubtreeMatrices)->Arg(7);
BENCHMARK(BM_BehaviourManagerPass)->Arg(10000);
BENCHMARK(BM_PlainVirtualUpdateLoop)->Arg(10000);

BENCHMARK_MAIN();
