// The node-list walks: the per-node test's cases, and the vectorised frustum
// walk against the scalar box test on random and exactly touching boxes.
#include <cmath>
#include <random>
#include <gtest/gtest.h>
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SceneNodeCulling.h"
#include "Runtime/Geometry/Intersection.h"
#include "tests/Runtime/Camera/CameraRenderSupport.h"

namespace
{
// A box frustum: |x| and |y| up to 10, z from 0 to 100, all layers drawn.
SceneCullingParameters BoxParameters()
{
    // The plane normals point inwards, so a point is inside where n.p + d is at least 0. For the
    // second plane, x = 10 gives -10 + 10 = 0, just on the edge.
    SceneCullingParameters parameters;
    CullingParameters& culling = parameters.culling;
    culling.planes[0] = Plane(Vector3f(1, 0, 0), 10.0f);
    culling.planes[1] = Plane(Vector3f(-1, 0, 0), 10.0f);
    culling.planes[2] = Plane(Vector3f(0, 1, 0), 10.0f);
    culling.planes[3] = Plane(Vector3f(0, -1, 0), 10.0f);
    culling.planes[4] = Plane(Vector3f(0, 0, 1), 0.0f);
    culling.planes[5] = Plane(Vector3f(0, 0, -1), 100.0f);
    culling.planeCount = 6;
    // Planar layer culling measures along this normal, so it has to stay the normal of the far
    // plane.
    culling.farPlaneNormal = culling.planes[5].m_Normal;
    culling.cullingMask = 0xFFFFFFFFu;
    culling.layerCull = kLayerCullPlanar;
    // Equal to the far plane's distance, so by default planar layer culling removes nothing that
    // the planes keep.
    for (float& distance : culling.layerFarDistances)
        distance = 100.0f;
    return parameters;
}

// Runs the whole walk with the nodes in the dynamic list alone and returns the indices it kept.
// nodes and bounds must be of equal length, since one count serves both.
std::vector<int> Walk(const SceneCullingParameters& parameters, const std::vector<SceneNode>& nodes,
                      const std::vector<AABB>& bounds)
{
    CullingNodeList lists[kCullingListCount];
    // The list holds raw pointers into the two vectors, which therefore must stay alive and
    // unresized until the walk returns.
    lists[kDynamicRenderers] = {nodes.data(), bounds.data(), int(nodes.size())};
    std::vector<int> visible[kCullingListCount];
    visible[kStaticRenderers].push_back(7); // replaced, not appended to
    FrustumCullNodeLists(parameters, lists, visible);
    EXPECT_TRUE(visible[kStaticRenderers].empty());
    return visible[kDynamicRenderers];
}
}

TEST(SceneNodeCullingTest, NodeTestCases)
{
    // One renderer serves all the rows; a row without a renderer gets a null pointer instead.
    CountingRenderer renderer(AABB(Vector3f(0, 0, 50), Vector3f(1, 1, 1)));
    const AABB at50(Vector3f(0, 0, 50), Vector3f(1, 1, 1));
    const AABB at150(Vector3f(0, 0, 150), Vector3f(1, 1, 1));
    const struct
    {
        const char* what;
        int layer;
        uint32_t cullingMask;
        bool hasRenderer, pending;
        uint32_t lodMask, groupMask;
        int layerCull;
        float layerDistance;
        // A reference and not a copy, so the loop below can tell by address which of the two boxes
        // a row uses.
        const AABB& bounds;
        bool visible;
    } rows[] = {
        {"plain", 0, ~0u, true, false, 0, 0, kLayerCullPlanar, 100, at50, true},
        {"layer outside the mask", 5, ~(1u << 5), true, false, 0, 0, kLayerCullNone, 0, at50, false},
        {"no renderer", 0, ~0u, false, false, 0, 0, kLayerCullNone, 0, at50, false},
        {"pending removal", 0, ~0u, true, true, 0, 0, kLayerCullNone, 0, at50, false},
        {"LOD mask 0 passes", 0, ~0u, true, false, 0, 0, kLayerCullNone, 0, at50, true},
        {"LOD mask shared", 0, ~0u, true, false, 2, 3, kLayerCullNone, 0, at50, true},
        {"LOD mask not shared", 0, ~0u, true, false, 4, 3, kLayerCullNone, 0, at50, false},
        // Planar: the far normal (0, 0, -1) with distance term 40 ends at z 40; the box reaches z 49..51.
        {"planar beyond", 0, ~0u, true, false, 0, 0, kLayerCullPlanar, 40, at50, false},
        {"planar touching", 0, ~0u, true, false, 0, 0, kLayerCullPlanar, 49, at50, true},
        // Spherical: distance 0 passes any node; 50 from the origin exceeds 49.
        {"spherical 0", 0, ~0u, true, false, 0, 0, kLayerCullSpherical, 0, at150, true},
        {"spherical within", 0, ~0u, true, false, 0, 0, kLayerCullSpherical, 50, at50, true},
        {"spherical beyond", 0, ~0u, true, false, 0, 0, kLayerCullSpherical, 49, at50, false},
        {"no layer culling", 0, ~0u, true, false, 0, 0, kLayerCullNone, 1, at150, true},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        SceneCullingParameters parameters = BoxParameters();
        parameters.culling.cullingMask = row.cullingMask;
        // In spherical mode a distance equal to the limit still passes: the box at 50 is kept with
        // limit 50 and dropped with 49.
        parameters.culling.layerCull = row.layerCull;
        // In planar mode the box at z 50 with extent 1 gives -50 + 40 + 1 = -9 for distance 40 and
        // is dropped; distance 49 gives 0, which counts as touching and is kept.
        parameters.culling.layerFarDistances[row.layer] = row.layerDistance;
        // Entry 0 is empty and the node points to entry 1, so using the wrong group would fail the
        // shared case. Node mask 2 and group mask 3 share a bit, 4 and 3 do not, and a node mask
        // of 0 passes whatever the group holds.
        parameters.lodMasks = {0u, row.groupMask};
        SceneNode node;
        node.renderer = row.hasRenderer ? &renderer : nullptr;
        node.layer = row.layer;
        node.pendingRemoval = row.pending ? 1 : 0;
        node.lodMask = row.lodMask;
        node.lodGroupIndex = 1;
        EXPECT_EQ(IsNodeVisible(node, row.bounds, parameters), row.visible);
        // The walk applies the same test after the planes (which every row but the far box passes).
        if (&row.bounds == &at50)
        {
            // The list has a single node, so the size of the result is the visibility itself.
            EXPECT_EQ(Walk(parameters, {node}, {row.bounds}).size(), row.visible ? 1u : 0u);
        }
    }
}

TEST(SceneNodeCullingTest, FilterKeepsPassingIndicesInOrder)
{
    CountingRenderer renderer(AABB::zero);
    std::vector<SceneNode> nodes(6);
    // Every box lies well inside the layer distance of 100, which leaves the layer mask alone to
    // decide.
    std::vector<AABB> bounds(6, AABB(Vector3f(0, 0, 5), Vector3f(1, 1, 1)));
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        nodes[i].renderer = &renderer;
        // The layer equals the index, so the mask bits 1, 4 and 5 name the nodes that survive.
        nodes[i].layer = int(i);
    }
    SceneCullingParameters parameters = BoxParameters();
    parameters.culling.cullingMask = (1u << 1) | (1u << 4) | (1u << 5);
    // Deliberately unsorted: the filter works in place and must keep the incoming order, giving 5,
    // 4, 1 rather than an ascending list.
    std::vector<int> indices = {5, 0, 4, 3, 1};
    FilterVisibleNodes(indices, nodes.data(), bounds.data(), parameters);
    EXPECT_EQ(indices, (std::vector<int>{5, 4, 1}));
}

TEST(SceneNodeCullingTest, WalkKeepsExactlyWhatTheScalarBoxTestKeeps)
{
    // The nodes need a renderer that is not null to be visible; the expected list is computed from
    // the bounds array, not from this zero box.
    CountingRenderer renderer(AABB::zero);
    // A fixed seed, so a failure repeats on the next run with the same standard library.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> position(-40.0f, 40.0f);
    std::uniform_real_distribution<float> size(0.0f, 6.0f);
    // The counts run from no planes at all to more than the six of a box, including some that are
    // not multiples of four.
    for (int planeCount : {0, 1, 4, 5, 6, 8, 10})
    {
        SCOPED_TRACE(planeCount);
        SceneCullingParameters parameters = BoxParameters();
        // The scalar test knows only planes, so layer culling is switched off to make the two
        // results comparable.
        parameters.culling.layerCull = kLayerCullNone;
        parameters.culling.planeCount = planeCount;
        for (int p = 0; p < planeCount; ++p)
        {
            Vector3f n(unit(random), unit(random), unit(random));
            n = n / Magnitude(n);
            // The origin stays inside every plane, so some boxes pass all of them.
            parameters.culling.planes[p] = Plane(n, 5.0f + std::fabs(position(random)) * 0.5f);
        }
        std::vector<SceneNode> nodes(3000);
        std::vector<AABB> bounds(nodes.size());
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            nodes[i].renderer = &renderer;
            bounds[i] = AABB(Vector3f(position(random), position(random), position(random)),
                             Vector3f(size(random), size(random), size(random)));
            // Every third box is moved to touch a plane exactly (n.c + d + |n|.e == 0 for
            // axis-aligned normals), where the box is kept.
            if (i % 3 == 0 && planeCount > 0)
            {
                // Planes change while the boxes are being made: every sixth node turns its plane
                // to face along z, keeping the distance. A box placed earlier may then no longer
                // touch, which does no harm because the expected list is computed from the final
                // planes after this loop.
                Plane& plane = parameters.culling.planes[i % planeCount];
                if (i % 2 == 0)
                    plane = Plane(Vector3f(0.0f, 0.0f, i % 4 == 0 ? 1.0f : -1.0f), plane.m_Distance);
                // With z = -1, distance 10 and extent 2 the centre moves to 12, and -12 + 10 + 2 =
                // 0. Planes that are still slanted are left alone, as this formula holds for
                // normals along z only.
                const float z = plane.m_Normal.z;
                if (z == 1.0f || z == -1.0f)
                    bounds[i].m_Center.z = -(plane.m_Distance + bounds[i].m_Extent.z) * z;
            }
        }
        // One bit for each plane in use: 6 planes give 63, and 0 planes give an empty mask that
        // keeps every box.
        const uint32_t mask = planeCount == 0 ? 0u : (1u << planeCount) - 1u;
        std::vector<int> expected;
        for (size_t i = 0; i < nodes.size(); ++i)
            if (IntersectAABBPlaneMask(bounds[i], parameters.culling.planes, mask))
                expected.push_back(int(i));
        // The scalar loop collects ascending indices, so this also checks that the walk returns
        // its nodes in order.
        EXPECT_EQ(Walk(parameters, nodes, bounds), expected);
        // Guards against a comparison of two empty lists, which would pass without testing
        // anything.
        EXPECT_GT(expected.size(), 0u);
        // Smaller sets are exempt, since no planes at all keep everything.
        if (planeCount >= 4)
        {
            EXPECT_LT(expected.size(), nodes.size());
        }
    }
}

TEST(SceneNodeCullingTest, SceneListsStartAtTheirFirstNode)
{
    RendererScene scene;
    CountingRenderer a(AABB(Vector3f(0, 0, 5), Vector3f(1, 1, 1)));
    CountingRenderer b(AABB(Vector3f(0, 0, 500), Vector3f(1, 1, 1)));
    CountingRenderer c(AABB(Vector3f(0, 0, 6), Vector3f(1, 1, 1)));
    for (CountingRenderer* renderer : {&a, &b, &c})
    {
        const int index = scene.AddRenderer(*renderer);
        // The index returned by the scene is the slot whose box is filled in here, and the list
        // ranges below count on the order a, b, c.
        scene.GetBounds(index) = renderer->GetTransformInfo().worldAABB;
    }
    SceneCullingParameters parameters = BoxParameters();
    // Node 0 forms the static list, and nodes 1 and 2 the dynamic one.
    parameters.listStart[kStaticRenderers] = 0;
    parameters.listCount[kStaticRenderers] = 1;
    parameters.listStart[kDynamicRenderers] = 1;
    parameters.listCount[kDynamicRenderers] = 2;
    CullingNodeList lists[kCullingListCount];
    // Each list begins at its own start, so the walk returns indices relative to it: c is scene
    // node 2 but comes back as 1, and adding the list start gives the scene index again.
    GetSceneCullingNodeLists(scene, parameters, lists);
    std::vector<int> visible[kCullingListCount];
    FrustumCullNodeLists(parameters, lists, visible);
    EXPECT_EQ(visible[kStaticRenderers], (std::vector<int>{0}));
    // b lies beyond the far plane; c is the dynamic list's second node.
    EXPECT_EQ(visible[kDynamicRenderers], (std::vector<int>{1}));
    // The remaining lists were given no nodes, so the walk must leave them empty.
    for (int list = kSceneIntermediate; list < kCullingListCount; ++list)
        EXPECT_TRUE(visible[list].empty());
}
