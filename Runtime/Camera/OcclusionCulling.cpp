// Occlusion culling of one camera over the renderer scene's node lists.
#include "Runtime/Camera/OcclusionCulling.h"

#include <algorithm>
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SceneNodeCulling.h"
#include "Runtime/Core/Memory/MemoryMacros.h"

// Culls one camera's renderers, shadow casters and light spheres against the level's occlusion
// data. PrepareOcclusionCullBuffers must run first, because it sizes the arrays the kit works in.
// OcclusionCullNodeLists then runs the portal query, which fills the shared visibility. The
// shadow-caster and sphere tests read that visibility, so they depend on a successful camera query
// before them. Node results are indices relative to their own list and pass through
// FilterVisibleNodes at the end.
void PrepareOcclusionCullBuffers(const RendererScene& scene, OcclusionCullBuffers& buffers)
{
    buffers.query = scene.GetOcclusionQuery();
    // Reset before the null test, so a visibility from an earlier scene does not survive when this
    // one has no query.
    buffers.visibility = OcclusionKit::Visibility(nullptr, 0);
    if (buffers.query == nullptr)
        return;
    const OcclusionKit::Tome& tome = buffers.query->GetTome();
    buffers.staticIndices.resize(size_t(tome.GetObjectCount()));
    buffers.clusterIndices.resize(size_t(tome.GetClusterCount()));
    // The kit gives the size in bytes while the vector counts 32-bit words, hence the division
    // here and the multiplication at the query.
    buffers.work.resize(OcclusionKit::kQueryWorkSize / sizeof(uint32_t));
    // Built last because it points into clusterIndices; resizing that vector afterwards could
    // leave the pointer dangling.
    buffers.visibility = OcclusionKit::Visibility(buffers.clusterIndices.data(), int(buffers.clusterIndices.size()));
}

void SetupOcclusionFrustum(const SceneCullingParameters& parameters, OcclusionKit::Frustum& frustum)
{
    const CullingParameters& culling = parameters.culling;
    // Planes beyond the kit's limit are dropped. That only widens the frustum, so it can keep too
    // much but not hide something visible.
    frustum.planeCount = std::min(culling.planeCount, OcclusionKit::kMaxFrustumPlanes);
    for (int i = 0; i < frustum.planeCount; ++i)
    {
        const Plane& plane = culling.planes[i];
        frustum.planes[i][0] = plane.m_Normal.x;
        frustum.planes[i][1] = plane.m_Normal.y;
        frustum.planes[i][2] = plane.m_Normal.z;
        frustum.planes[i][3] = plane.m_Distance;
    }
    frustum.position[0] = culling.position.x;
    frustum.position[1] = culling.position.y;
    frustum.position[2] = culling.position.z;
}

bool OcclusionCullNodeLists(const RendererScene& scene, SceneCullingParameters& parameters, CullResults& results)
{
    OcclusionCullBuffers& buffers = results.occlusion;
    if (buffers.query == nullptr)
        return false;
    OcclusionKit::Frustum frustum;
    SetupOcclusionFrustum(parameters, frustum);
    OcclusionKit::IndexList visibleStatic(buffers.staticIndices.data(), int(buffers.staticIndices.size()));
    const OcclusionKit::QueryError error = buffers.query->QueryPortalVisibility(
        frustum, buffers.visibility, visibleStatic, buffers.work.data(), buffers.work.size() * sizeof(uint32_t));
    // Neither visible list has been touched yet, so the caller can fill them by another route.
    if (error != OcclusionKit::kQueryOk)
    {
        parameters.useOcclusionCulling = false;
        return false;
    }
    // The query's objects are the static nodes, in the same order.
    std::vector<int>& staticVisible = results.visible[kStaticRenderers];
    // This replaces the old contents, while the dynamic list below is only appended to and must
    // arrive empty.
    staticVisible.assign(visibleStatic.data, visibleStatic.data + visibleStatic.count);
    const int staticStart = parameters.listStart[kStaticRenderers];
    // The indices count from the start of the static list, so the node and bounds arrays are
    // shifted by the same start.
    FilterVisibleNodes(staticVisible, scene.GetNodes() + staticStart, scene.GetBoundsArray() + staticStart, parameters);

    // The other scene nodes by their boxes against what the query saw.
    std::vector<int>& dynamicVisible = results.visible[kDynamicRenderers];
    const int start = parameters.listStart[kDynamicRenderers];
    const AABB* bounds = scene.GetBoundsArray() + start;
    for (int i = 0; i < parameters.listCount[kDynamicRenderers]; ++i)
    {
        // Centre and extent become two corners: a centre of 5 with an extent of 2 gives 3 and 7.
        const Vector3f low = bounds[i].m_Center - bounds[i].m_Extent;
        const Vector3f high = bounds[i].m_Center + bounds[i].m_Extent;
        const float min[3] = {low.x, low.y, low.z};
        const float max[3] = {high.x, high.y, high.z};
        if (buffers.query->IsBoxVisible(buffers.visibility, min, max))
            dynamicVisible.push_back(i);
    }
    FilterVisibleNodes(dynamicVisible, scene.GetNodes() + start, bounds, parameters);
    return true;
}

// Packs the non-static lists into one index range for the kit, then splits the casters it kept
// back into their lists. The visible lists are cleared before any exit, so a failure leaves them
// empty.
bool OcclusionCullShadowCasters(const SceneCullingParameters& parameters, const OcclusionCullBuffers& buffers,
                                const CullingNodeList lists[], std::vector<int> visible[])
{
    for (int list = 0; list < kCullingListCount; ++list)
        visible[list].clear();
    if (!buffers.IsValid())
        return false;
    OcclusionKit::Frustum frustum;
    SetupOcclusionFrustum(parameters, frustum);

    // The nodes of lists 1-4 in one range: each list's base is the node count of the lists before it.
    int base[kCullingListCount] = {};
    int combined = 0;
    for (int list = kDynamicRenderers; list < kCullingListCount; ++list)
    {
        // Counts of 3, 0, 2 and 4 give bases of 0, 3, 3 and 5, with 9 nodes in total.
        base[list] = combined;
        combined += lists[list].count;
    }
    std::vector<OcclusionKit::Box> boxes(static_cast<size_t>(combined));
    std::vector<int> casters(static_cast<size_t>(combined));
    for (int list = kDynamicRenderers; list < kCullingListCount; ++list)
    {
        for (int i = 0; i < lists[list].count; ++i)
        {
            const AABB& bounds = lists[list].bounds[i];
            const Vector3f low = bounds.m_Center - bounds.m_Extent;
            const Vector3f high = bounds.m_Center + bounds.m_Extent;
            OcclusionKit::Box& box = boxes[size_t(base[list] + i)];
            box = {{low.x, low.y, low.z}, {high.x, high.y, high.z}};
            // Every node starts as a candidate; the query's result is read back from this same
            // array.
            casters[size_t(base[list] + i)] = base[list] + i;
        }
    }
    std::vector<int> staticStorage(size_t(buffers.query->GetTome().GetObjectCount()));
    OcclusionKit::IndexList staticCasters(staticStorage.data(), int(staticStorage.size()));
    OcclusionKit::IndexList dynamicCasters(casters.data(), combined);
    dynamicCasters.count = combined;
    const Vector3f& light = parameters.lightDirection;
    const float toLight[3] = {light.x, light.y, light.z};
    void* work = NORVA_MALLOC_ALIGNED(kMemTempAlloc, OcclusionKit::kShadowCasterWorkSize, 16);
    const OcclusionKit::QueryError error =
        buffers.query->QueryShadowCasters(buffers.visibility, frustum, toLight, boxes.data(), dynamicCasters, staticCasters, work,
                                          OcclusionKit::kShadowCasterWorkSize);
    // Freed before the error test, so both outcomes release the work memory.
    NORVA_FREE(kMemTempAlloc, work);
    if (error != OcclusionKit::kQueryOk)
        return false;

    // The tome's objects are the static nodes, in the same order.
    const int staticCount = lists[kStaticRenderers].count;
    // Indices at or past the static list's count are dropped, because the filter below would read
    // outside the node array.
    for (int i = 0; i < staticCasters.count; ++i)
        if (staticCasters.data[i] < staticCount)
            visible[kStaticRenderers].push_back(staticCasters.data[i]);
    // Each combined index goes back to the highest list whose base it reaches.
    for (int i = 0; i < dynamicCasters.count; ++i)
    {
        const int index = dynamicCasters.data[i];
        // With bases 0, 3, 3 and 5, index 4 passes over the last list and stops at the third, as
        // its entry 1. An empty list shares its base with the next one and is passed over because
        // the search starts from the top.
        int list = kCullingListCount - 1;
        while (list > kDynamicRenderers && index < base[list])
            --list;
        visible[list].push_back(index - base[list]);
    }
    for (int list = 0; list < kCullingListCount; ++list)
        FilterVisibleNodes(visible[list], lists[list].nodes, lists[list].bounds, parameters);
    return true;
}

// Without a valid camera query the indices stay as they are, so all the spheres are kept.
void OcclusionCullSpheres(const OcclusionCullBuffers& buffers, const std::vector<Vector4f>& spheres, std::vector<int>& indices)
{
    if (!buffers.IsValid())
        return;
    // Compacts in place: the write position never overtakes the read position. If 5 is hidden, 2,
    // 5, 7 becomes 2, 7.
    size_t kept = 0;
    for (int index : indices)
    {
        const Vector4f& sphere = spheres[size_t(index)];
        const float min[3] = {sphere.x - sphere.w, sphere.y - sphere.w, sphere.z - sphere.w};
        const float max[3] = {sphere.x + sphere.w, sphere.y + sphere.w, sphere.z + sphere.w};
        if (buffers.query->IsBoxVisible(buffers.visibility, min, max))
            indices[kept++] = index;
    }
    indices.resize(kept);
    // All the spheres are packed, not only the kept ones, because the indices refer to positions
    // in the full array.
    std::vector<float> packed(spheres.size() * 4);
    for (size_t i = 0; i < spheres.size(); ++i)
    {
        packed[i * 4 + 0] = spheres[i].x;
        packed[i * 4 + 1] = spheres[i].y;
        packed[i * 4 + 2] = spheres[i].z;
        packed[i * 4 + 3] = spheres[i].w;
    }
    OcclusionKit::IndexList list(indices.data(), int(indices.size()));
    list.count = int(indices.size());
    // If the light query fails, the result of the box test stands.
    if (buffers.query->QueryLightVisibility(buffers.visibility, reinterpret_cast<const float(*)[4]>(packed.data()), list) ==
        OcclusionKit::kQueryOk)
        indices.resize(size_t(list.count));
}
