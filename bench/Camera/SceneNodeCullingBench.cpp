// The frustum walk over 100,000 scene nodes (six camera planes, culling mask,
// LOD masks and planar layer distances), against a plain glm loop making the
// same tests over the same nodes in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>
#include <glm/glm.hpp>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SceneNodeCulling.h"
#include "Runtime/Core/Math/MatrixKernels.h"

namespace
{
constexpr int kNodeCount = 100000;
constexpr int kLODGroups = 2000;

// Nodes never draw here: the walks only test that a renderer is present.
BaseRenderer* const kSomeRenderer = reinterpret_cast<BaseRenderer*>(alignof(std::max_align_t));

struct Workload
{
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    SceneCullingParameters parameters;
};

// A 60-degree camera at the origin looking down +z (far 500) over a field of
// boxes twice as wide as the view; layers 0..31 with 30 and 31 not drawn, layers
// 8..15 ending at 150; a third of the nodes in LOD groups whose masks pick one
// of three levels.
const Workload& GetWorkload()
{
    static const Workload workload = [] {
        Workload w;
        std::mt19937 random(1234);
        std::uniform_real_distribution<float> x(-400.0f, 400.0f), y(-60.0f, 60.0f), z(-50.0f, 550.0f);
        std::uniform_real_distribution<float> size(0.2f, 4.0f);
        std::uniform_int_distribution<int> layer(0, 31), lod(0, 2), group(0, kLODGroups - 1);
        w.nodes.resize(kNodeCount);
        w.bounds.resize(kNodeCount);
        for (int i = 0; i < kNodeCount; ++i)
        {
            SceneNode& node = w.nodes[size_t(i)];
            node.renderer = kSomeRenderer;
            node.layer = layer(random);
            if (i % 3 == 0)
            {
                node.lodGroupIndex = uint32_t(group(random));
                node.lodMask = 1u << lod(random);
            }
            w.bounds[size_t(i)] =
                AABB(Vector3f(x(random), y(random), z(random)), Vector3f(size(random), size(random), size(random)));
        }
        CullingParameters& culling = w.parameters.culling;
        Matrix4x4f projection, view;
        projection.SetPerspective(60.0f, 16.0f / 9.0f, 0.3f, 500.0f);
        view.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        Matrix4x4f clip;
        MultiplyMatrices4x4(projection, view, clip);
        ExtractProjectionPlanes(clip, culling.planes);
        culling.planeCount = 6;
        culling.farPlaneNormal = culling.planes[5].m_Normal;
        culling.cullingMask = ~((1u << 30) | (1u << 31));
        culling.layerCull = kLayerCullPlanar;
        for (int i = 0; i < 32; ++i)
            culling.layerFarDistances[i] = i >= 8 && i < 16 ? 150.0f : 500.0f;
        w.parameters.lodMasks.resize(kLODGroups);
        for (int g = 0; g < kLODGroups; ++g)
            w.parameters.lodMasks[size_t(g)] = 1u << (g % 3);
        w.parameters.listCount[kStaticRenderers] = kNodeCount;
        return w;
    }();
    return workload;
}

void BM_FrustumCullNodeLists(benchmark::State& state)
{
    const Workload& w = GetWorkload();
    CullingNodeList lists[kCullingListCount];
    lists[kStaticRenderers] = {w.nodes.data(), w.bounds.data(), kNodeCount};
    std::vector<int> visible[kCullingListCount];
    visible[kStaticRenderers].reserve(kNodeCount);
    for (auto _ : state)
    {
        FrustumCullNodeLists(w.parameters, lists, visible);
        benchmark::DoNotOptimize(visible[kStaticRenderers].data());
    }
    state.counters["visible"] = double(visible[kStaticRenderers].size());
    state.SetItemsProcessed(state.iterations() * kNodeCount);
}

// The anchor: glm vectors, the same box-against-plane test with an early out,
// and the same mask, LOD and layer tests, cheapest first.
struct GlmPlane
{
    glm::vec3 normal;
    float distance;
};

void GlmCull(const std::vector<SceneNode>& nodes, const std::vector<AABB>& bounds, const GlmPlane planes[6],
             const SceneCullingParameters& parameters, std::vector<int>& out)
{
    out.clear();
    const CullingParameters& culling = parameters.culling;
    const glm::vec3 farNormal(culling.farPlaneNormal.x, culling.farPlaneNormal.y, culling.farPlaneNormal.z);
    for (int i = 0; i < int(nodes.size()); ++i)
    {
        const SceneNode& node = nodes[size_t(i)];
        const int layer = node.layer & 31;
        if ((culling.cullingMask & (1u << layer)) == 0 || node.renderer == nullptr || node.pendingRemoval)
            continue;
        if (node.lodMask != 0 && (node.lodMask & parameters.lodMasks[node.lodGroupIndex]) == 0)
            continue;
        const AABB& box = bounds[size_t(i)];
        const glm::vec3 c(box.m_Center.x, box.m_Center.y, box.m_Center.z);
        const glm::vec3 e(box.m_Extent.x, box.m_Extent.y, box.m_Extent.z);
        bool inside = true;
        for (int p = 0; p < 6 && inside; ++p)
            inside = glm::dot(planes[p].normal, c) + planes[p].distance + glm::dot(glm::abs(planes[p].normal), e) >= 0.0f;
        if (!inside)
            continue;
        if (glm::dot(farNormal, c) + culling.layerFarDistances[layer] + glm::dot(glm::abs(farNormal), e) < 0.0f)
            continue;
        out.push_back(i);
    }
}

void BM_GlmCullLoop(benchmark::State& state)
{
    const Workload& w = GetWorkload();
    GlmPlane planes[6];
    for (int p = 0; p < 6; ++p)
    {
        const Plane& plane = w.parameters.culling.planes[p];
        planes[p] = {glm::vec3(plane.m_Normal.x, plane.m_Normal.y, plane.m_Normal.z), plane.m_Distance};
    }
    std::vector<int> visible;
    visible.reserve(kNodeCount);
    for (auto _ : state)
    {
        GlmCull(w.nodes, w.bounds, planes, w.parameters, visible);
        benchmark::DoNotOptimize(visible.data());
    }
    // Both loops must keep the same nodes, or the comparison means nothing.
    CullingNodeList lists[kCullingListCount];
    lists[kStaticRenderers] = {w.nodes.data(), w.bounds.data(), kNodeCount};
    std::vector<int> kernel[kCullingListCount];
    FrustumCullNodeLists(w.parameters, lists, kernel);
    if (kernel[kStaticRenderers] != visible)
        state.SkipWithError("the glm loop and the kernel keep different nodes");
    state.counters["visible"] = double(visible.size());
    state.SetItemsProcessed(state.iterations() * kNodeCount);
}
}

BENCHMARK(BM_FrustumCullNodeLists)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GlmCullLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
