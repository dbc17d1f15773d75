// Culling through the level's occlusion data: the camera's frustum handed to the
// kit's query, the static objects it sees, the box test of the other node lists,
// and the test of the lights' spheres.
#pragma once

#include <cstdint>
#include <vector>
#include "Platform/Occlusion/OcclusionKit.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector4.h"

class RendererScene;
struct SceneNode;
struct CullingNodeList;
struct SceneCullingParameters;
struct CullResults;

// What one camera's cull keeps for the query: the visible static indices, the
// visible clusters and the work memory; the visibility points into them once a
// query has run.
struct OcclusionCullBuffers
{
    const OcclusionKit::Query* query = nullptr;
    std::vector<int> staticIndices;
    std::vector<int> clusterIndices;
    std::vector<uint32_t> work;
    OcclusionKit::Visibility visibility{nullptr, 0};

    // The camera saw the level through a successful query.
    bool IsValid() const { return query != nullptr && visibility.valid; }
};

// Sizes the buffers for the scene's query (nothing without one).
void PrepareOcclusionCullBuffers(const RendererScene& scene, OcclusionCullBuffers& buffers);

// The kit's frustum from the culling planes (those past the sixth as extra clip
// planes) and the camera position.
void SetupOcclusionFrustum(const SceneCullingParameters& parameters, OcclusionKit::Frustum& frustum);

// Fills the static and dynamic visible lists of the results through the query,
// each filtered by the node test of the frustum walk. When the query reports an
// error, the parameters stop using occlusion and the answer is false: the
// caller culls by the frustum instead.
bool OcclusionCullNodeLists(const RendererScene& scene, SceneCullingParameters& parameters, CullResults& results);

// The casters of a directional light (parameters.lightDirection points at it)
// through the kit's shadow-caster query over what the camera's query saw: the
// static list from the tome's objects, the other lists from their nodes' boxes,
// each filtered by the node test of the frustum walk. Replaces the contents of
// visible. False when the query reports an error (visible is then empty): the
// caller culls by the frustum instead.
bool OcclusionCullShadowCasters(const SceneCullingParameters& parameters, const OcclusionCullBuffers& buffers,
                                const CullingNodeList lists[], std::vector<int> visible[]);

// Keeps, in order, the indices of the spheres (centre, radius) the camera can see
// past the level's walls: their box first, then the kit's light query.
void OcclusionCullSpheres(const OcclusionCullBuffers& buffers, const std::vector<Vector4f>& spheres, std::vector<int>& indices);
