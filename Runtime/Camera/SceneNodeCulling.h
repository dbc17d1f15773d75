// The walks over the renderer scene's node lists that camera culling and
// shadow-caster culling share: the frustum walk and the per-node test applied
// after it. Each list's result holds indices into that list, in list order.
#pragma once

#include <vector>
#include "Runtime/Camera/CullResults.h"

class RendererScene;
struct SceneNode;

// One node list as the walks read it: node records, their world bounds, count.
struct CullingNodeList
{
    const SceneNode* nodes = nullptr;
    const AABB* bounds = nullptr;
    int count = 0;
};

// The lists of the parameters that live in the renderer scene (from listStart
// and listCount); the others are empty.
void GetSceneCullingNodeLists(const RendererScene& scene, const SceneCullingParameters& parameters,
                              CullingNodeList lists[kCullingListCount]);

// Layer in the culling mask, a renderer, not pending removal, LOD mask shared
// with its group's, and inside the layer's cull distance.
bool IsNodeVisible(const SceneNode& node, const AABB& bounds, const SceneCullingParameters& parameters);
// Keeps, in order, the indices whose node passes IsNodeVisible.
void FilterVisibleNodes(std::vector<int>& indices, const SceneNode* nodes, const AABB* bounds,
                        const SceneCullingParameters& parameters);
// Per list: the nodes whose bounds are not wholly outside any culling plane and
// that pass IsNodeVisible. Replaces the contents of visible.
void FrustumCullNodeLists(const SceneCullingParameters& parameters, const CullingNodeList lists[kCullingListCount],
                          std::vector<int> visible[kCullingListCount]);
