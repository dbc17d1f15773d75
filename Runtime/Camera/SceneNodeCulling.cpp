// The frustum walk and the node test. The walk tests one node's box against
// four planes per SSE register (planes held as columns of normals, absolute
// normals and distances); each lane rounds as the scalar box test does, so both
// forms keep exactly the same nodes.
#include "Runtime/Camera/SceneNodeCulling.h"

#include <cmath>
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Geometry/Intersection.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The lists point straight into the scene's arrays and own nothing, so they hold good only while
// those arrays stay where they are. An index into a list is relative to its start: with listStart
// 100, index 3 names scene node 103.
void GetSceneCullingNodeLists(const RendererScene& scene, const SceneCullingParameters& parameters,
                              CullingNodeList lists[kCullingListCount])
{
    // Lists that are not filled below keep null pointers and count 0, which the walks treat as
    // empty.
    for (int list = 0; list < kCullingListCount; ++list)
        lists[list] = CullingNodeList();
    for (int list : {kStaticRenderers, kDynamicRenderers})
    {
        const int start = parameters.listStart[list];
        lists[list].nodes = scene.GetNodes() + start;
        lists[list].bounds = scene.GetBoundsArray() + start;
        lists[list].count = parameters.listCount[list];
    }
}

namespace
{
// The tests of IsNodeVisible that do not need the bounds.
inline bool PassesNodeFlags(const SceneNode& node, const SceneCullingParameters& parameters)
{
    // Masking the layer with 31 keeps the shift inside 32 bits; layer 5 tests bit value 32 of the
    // culling mask.
    if ((parameters.culling.cullingMask & (1u << (node.layer & 31))) == 0 || node.renderer == nullptr || node.pendingRemoval)
        return false;
    // A LOD mask of zero means the node is not subject to LOD selection and passes.
    if (node.lodMask != 0)
    {
        const std::vector<uint32_t>& masks = parameters.lodMasks;
        // A group index past the end of the mask table reads as mask 0, which shares no bit with
        // the node, so the node is culled instead of reading out of range.
        const uint32_t groupMask = node.lodGroupIndex < masks.size() ? masks[node.lodGroupIndex] : 0u;
        if ((node.lodMask & groupMask) == 0)
            return false;
    }
    return true;
}

// The layer's cull distance.
inline bool PassesLayerDistance(const SceneNode& node, const AABB& bounds, const CullingParameters& culling)
{
    const float distance = culling.layerFarDistances[node.layer & 31];
    // Zero means no limit for the layer. Squares are compared to save a square root: limit 50
    // keeps centres whose squared distance is up to 2500. Only the centre counts here, not the
    // extent.
    if (culling.layerCull == kLayerCullSpherical)
        return distance == 0.0f || SqrMagnitude(bounds.m_Center - culling.lodPosition) <= distance * distance;
    if (culling.layerCull == kLayerCullPlanar)
    {
        // In planar mode the layer's value serves directly as the plane's distance term, and the
        // whole box is tested, so a box that straddles the plane stays.
        const Plane far(culling.farPlaneNormal, distance);
        return IntersectAABBPlaneMask(bounds, &far, 1u);
    }
    return true;
}

#if defined(__SSE2__)
// Up to 12 planes in groups of four; unused lanes hold a plane every box passes.
struct PlaneGroups
{
    // Three groups of four lanes are the storage limit, so the constructor must not be given more
    // than 12 planes.
    static constexpr int kMaxGroups = 3;
    __m128 nx[kMaxGroups], ny[kMaxGroups], nz[kMaxGroups];
    __m128 ax[kMaxGroups], ay[kMaxGroups], az[kMaxGroups];
    __m128 d[kMaxGroups];
    int count = 0;

    PlaneGroups(const Plane* planes, int planeCount)
    {
        // Rounds up to whole groups: 10 planes take 3 groups with two filler lanes. Zero planes
        // give no group, and Inside then accepts each box.
        count = (planeCount + 3) / 4;
        for (int g = 0; g < count; ++g)
        {
            alignas(16) float v[7][4];
            for (int lane = 0; lane < 4; ++lane)
            {
                const int i = g * 4 + lane;
                // The filler has a zero normal and distance 1, so its sum is 1 for any finite box
                // and its lane does not report outside.
                const Plane plane = i < planeCount ? planes[i] : Plane(0.0f, 0.0f, 0.0f, 1.0f);
                v[0][lane] = plane.m_Normal.x;
                v[1][lane] = plane.m_Normal.y;
                v[2][lane] = plane.m_Normal.z;
                v[3][lane] = std::fabs(plane.m_Normal.x);
                v[4][lane] = std::fabs(plane.m_Normal.y);
                v[5][lane] = std::fabs(plane.m_Normal.z);
                v[6][lane] = plane.m_Distance;
            }
            nx[g] = _mm_load_ps(v[0]);
            ny[g] = _mm_load_ps(v[1]);
            nz[g] = _mm_load_ps(v[2]);
            ax[g] = _mm_load_ps(v[3]);
            ay[g] = _mm_load_ps(v[4]);
            az[g] = _mm_load_ps(v[5]);
            d[g] = _mm_load_ps(v[6]);
        }
    }

    // n.c + d + |n|.e >= 0 for every plane, summed in the scalar test's order.
    inline bool Inside(const AABB& box) const
    {
        // Reads the box as six consecutive floats, centre then extent. The second load starts at
        // the third float so that it ends exactly at the extent's z; a load from the fourth would
        // run past the box. Changing the layout of AABB breaks this.
        const float* p = &box.m_Center.x;
        const __m128 lo = _mm_loadu_ps(p);     // cx cy cz ex
        const __m128 hi = _mm_loadu_ps(p + 2); // cz ex ey ez
        const __m128 cx = _mm_shuffle_ps(lo, lo, _MM_SHUFFLE(0, 0, 0, 0));
        const __m128 cy = _mm_shuffle_ps(lo, lo, _MM_SHUFFLE(1, 1, 1, 1));
        const __m128 cz = _mm_shuffle_ps(lo, lo, _MM_SHUFFLE(2, 2, 2, 2));
        const __m128 ex = _mm_shuffle_ps(hi, hi, _MM_SHUFFLE(1, 1, 1, 1));
        const __m128 ey = _mm_shuffle_ps(hi, hi, _MM_SHUFFLE(2, 2, 2, 2));
        const __m128 ez = _mm_shuffle_ps(hi, hi, _MM_SHUFFLE(3, 3, 3, 3));
        __m128 outside = _mm_setzero_ps();
        for (int g = 0; g < count; ++g)
        {
            // Signed distance of the box centre to four planes at once. Regrouping the additions
            // could change the rounding and so the kept nodes.
            const __m128 s =
                _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(nx[g], cx), _mm_mul_ps(ny[g], cy)), _mm_mul_ps(nz[g], cz)), d[g]);
            // How far the box reaches along each normal. With normal (1,0,0), distance 0, centre x
            // -3 and extent x 2, s is -3 and r is 2; the sum -1 puts the box outside. Extent 3
            // gives 0 and the box stays.
            const __m128 r = _mm_add_ps(_mm_add_ps(_mm_mul_ps(ax[g], ex), _mm_mul_ps(ay[g], ey)), _mm_mul_ps(az[g], ez));
            outside = _mm_or_ps(outside, _mm_cmplt_ps(_mm_add_ps(s, r), _mm_setzero_ps()));
        }
        // One set lane in any group is enough to reject the box.
        return _mm_movemask_ps(outside) == 0;
    }
};
#else
// The scalar form keeps a pointer to the planes, so the array must outlive it. The mask holds one
// bit per plane, 0x3FF for 10; 32 is handled apart because shifting a 32-bit value by 32 is
// undefined.
struct PlaneGroups
{
    const Plane* planes;
    uint32_t mask;
    PlaneGroups(const Plane* p, int planeCount)
        : planes(p)
        , mask(planeCount >= 32 ? 0xFFFFFFFFu : (1u << planeCount) - 1u)
    {
    }
    bool Inside(const AABB& box) const { return IntersectAABBPlaneMask(box, planes, mask); }
};
#endif
}

bool IsNodeVisible(const SceneNode& node, const AABB& bounds, const SceneCullingParameters& parameters)
{
    return PassesNodeFlags(node, parameters) && PassesLayerDistance(node, bounds, parameters.culling);
}

void FilterVisibleNodes(std::vector<int>& indices, const SceneNode* nodes, const AABB* bounds,
                        const SceneCullingParameters& parameters)
{
    // Compacts in place: kept never runs ahead of the reading position, so no index is overwritten
    // before it is read.
    size_t kept = 0;
    for (int index : indices)
        if (IsNodeVisible(nodes[index], bounds[index], parameters))
            indices[kept++] = index;
    indices.resize(kept);
}

void FrustumCullNodeLists(const SceneCullingParameters& parameters, const CullingNodeList lists[kCullingListCount],
                          std::vector<int> visible[kCullingListCount])
{
    const CullingParameters& culling = parameters.culling;
    // Clamped before use because PlaneGroups has fixed storage; a negative count becomes 0 and
    // leaves just the node tests.
    const int planeCount = culling.planeCount < 0                               ? 0
                           : culling.planeCount > CullingParameters::kMaxPlanes ? CullingParameters::kMaxPlanes
                                                                                : culling.planeCount;
    const PlaneGroups planes(culling.planes, planeCount);
    for (int list = 0; list < kCullingListCount; ++list)
    {
        std::vector<int>& out = visible[list];
        out.clear();
        const CullingNodeList& nodes = lists[list];
        // The planes and the node test in one pass: the cheap flag tests first,
        // which keeps the same nodes in the same order as the two steps apart.
        for (int i = 0; i < nodes.count; ++i)
        {
            const SceneNode& node = nodes.nodes[i];
            if (!PassesNodeFlags(node, parameters))
                continue;
            const AABB& bounds = nodes.bounds[i];
            if (planes.Inside(bounds) && PassesLayerDistance(node, bounds, culling))
                out.push_back(i);
        }
    }
}
