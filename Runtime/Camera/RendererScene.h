// RendererScene: the flat registry of the renderers that can be seen: one node
// per registered renderer, their world bounds side by side for culling, and the
// list of nodes whose bounds must be recomputed before the next culling pass.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/Core/Math/AABB.h"

class Renderer;

struct SceneNode
{
    Renderer* renderer = nullptr;
    int32_t layer = 0;
    int32_t staticOcclusionIndex = -1;
    uint32_t lodGroupIndex = 0;
    uint32_t lodMask = 0;
    uint8_t needsWillRenderObject = 0; // a script on the object handles "OnWillRenderObject"
    uint8_t dirtyQueued = 0;           // already listed for a bounds refresh
    uint8_t pendingRemoval = 0;
};

class RendererScene
{
public:
    // The new node's index (bounds and layer taken from the renderer), or -1
    // while visibility callbacks run: the renderer then joins later.
    int AddRenderer(Renderer& renderer);
    // Removes the node, moving the last node into the hole (its renderer is told
    // its new handle); while callbacks run the removal only waits. Answers the
    // node's renderer.
    Renderer* RemoveRenderer(int index);
    // Queues a node for a bounds refresh once until the refresh.
    void MarkNodeDirty(int index);
    // Refreshes the bounds of every queued node.
    void RecalculateDirtyBounds();

    // Visibility callbacks (raised during culling) defer removals and refuse additions.
    void BeginCallbacks() { ++m_CallbackDepth; }
    void EndCallbacks();
    bool IsInCallbacks() const { return m_CallbackDepth > 0; }

    int GetNodeCount() const { return int(m_Nodes.size()); }
    SceneNode& GetNode(int index) { return m_Nodes[size_t(index)]; }
    const AABB& GetBounds(int index) const { return m_Bounds[size_t(index)]; }
    AABB& GetBounds(int index) { return m_Bounds[size_t(index)]; }
    uint8_t& GetVisibility(int index) { return m_Visibility[size_t(index)]; }

private:
    void RemoveNow(int index);

    std::vector<SceneNode> m_Nodes;
    std::vector<AABB> m_Bounds;
    std::vector<uint8_t> m_Visibility;
    std::vector<int32_t> m_DirtyNodes;
    std::vector<int32_t> m_PendingRemovals;
    int m_CallbackDepth = 0;
};

// The one scene; the camera module creates it at start-up.
RendererScene& GetRendererScene();
RendererScene* GetRendererScenePtr();
void CreateRendererScene();
void DestroyRendererScene();
