// The renderer scene: the flat registry of renderers that culling walks, with
// their world bounds, layers, LOD nodes and visibility bytes. Removals asked for
// while visibility callbacks run wait until the camera's render has ended. With a
// level's occlusion data its first nodes are the data's static objects, in the
// data's order, and it owns the occlusion query and the gate states.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Core/Math/AABB.h"

class IntermediateRenderers;

struct SceneNode
{
    BaseRenderer* renderer = nullptr;
    int layer = 0;
    int staticOcclusionIndex = -1;
    uint32_t lodGroupIndex = 0;
    uint32_t lodMask = 0;
    uint8_t needsWillRenderObject = 0; // a script on the object handles "OnWillRenderObject"
    uint8_t dirtyQueued = 0;           // already listed for a bounds refresh
    uint8_t pendingRemoval = 0;
};

// Bits of a node's visibility byte.
enum : uint8_t
{
    kVisibleCurrentFrame = 1,
    kVisiblePreviousFrame = 2,
    kBecameVisibleCalled = 4,
};

namespace OcclusionKit
{
class Tome;
class Query;
}

class RendererScene
{
public:
    RendererScene();
    ~RendererScene();

    // The new node's index, or -1 while callbacks run.
    int AddRenderer(BaseRenderer& renderer);
    // "Invalid SceneHandle" for an index outside the nodes. Answers the node's renderer.
    BaseRenderer* RemoveRenderer(int index);
    // Queues a node for a bounds refresh once until the refresh.
    void MarkNodeDirty(int index);
    void RecalculateDirtyBounds();
    void SetVisibleNodes(const std::vector<int>& staticVisible, const std::vector<int>& dynamicVisible);
    void NotifyInvisible();
    // Rebuilds the occlusion nodes and query first when the data changed.
    void BeginCameraRender();
    void EndCameraRender();

    // Occlusion: static nodes and the query from the scene settings' data.
    void InitializeOcclusion();
    // Forgets the data; every node becomes dynamic and placeholders leave.
    void CleanupOcclusion();
    // Cleans up now and rebuilds at the next camera render.
    void SetOcclusionDirty();
    // "Invalid portal index" beyond the gates; nothing without a query.
    void SetPortalState(int portalIndex, bool open);
    bool UsesOcclusionData(const OcclusionKit::Tome* tome, int32_t companion) const
    {
        return tome != nullptr && tome == m_OcclusionData && companion == m_OcclusionCompanion;
    }
    const OcclusionKit::Tome* GetOcclusionData() const { return m_OcclusionData; }
    const OcclusionKit::Query* GetOcclusionQuery() const { return m_OcclusionQuery; }
    bool NeedsOcclusionRebuild() const { return m_NeedsOcclusionRebuild; }

    void BeginCallbacks() { ++m_CallbackDepth; }
    void EndCallbacks() { --m_CallbackDepth; }
    bool IsInCallbacks() const { return m_CallbackDepth > 0; }

    int GetNodeCount() const { return static_cast<int>(m_Nodes.size()); }
    int GetStaticObjectCount() const { return m_StaticObjectCount; }
    int GetDynamicObjectCount() const { return GetNodeCount() - m_StaticObjectCount; }
    SceneNode& GetNode(int index) { return m_Nodes[size_t(index)]; }
    const SceneNode* GetNodes() const { return m_Nodes.data(); }
    const AABB* GetBoundsArray() const { return m_Bounds.data(); }
    AABB& GetBounds(int index) { return m_Bounds[size_t(index)]; }
    uint8_t& GetVisibility(int index) { return m_Visibility[size_t(index)]; }
    const std::vector<int>& GetPendingRemovals() const { return m_PendingRemoval; }
    // Meshes drawn by every camera this frame; emptied at the end of the frame.
    IntermediateRenderers& GetIntermediateRenderers() { return *m_IntermediateRenderers; }

private:
    void MoveNode(int from, int to);
    void SwapNodes(int a, int b);
    void RemoveNow(int index);

    std::vector<int> m_PendingRemoval;
    std::vector<SceneNode> m_Nodes;
    std::vector<AABB> m_Bounds;
    std::vector<uint8_t> m_Visibility;
    std::vector<int> m_DirtyList;
    std::unique_ptr<IntermediateRenderers> m_IntermediateRenderers;
    int m_StaticObjectCount = 0;
    int m_CallbackDepth = 0;

    const OcclusionKit::Tome* m_OcclusionData = nullptr;
    int32_t m_OcclusionCompanion = 0;
    // The query lives in a block of the kit's size.
    std::unique_ptr<std::max_align_t[]> m_OcclusionQueryBlock;
    OcclusionKit::Query* m_OcclusionQuery = nullptr;
    std::vector<uint8_t> m_GateStates;
    // Portals given a gate index, handed -1 again at the clean-up.
    std::vector<int32_t> m_IndexedPortals;
    bool m_NeedsOcclusionRebuild = false;
};

// The one scene; the scene settings' class set-up creates it.
void CreateRendererScene();
void DestroyRendererScene();
RendererScene& GetRendererScene();
RendererScene* GetRendererScenePtr();
