// RendererScene: node registration, deferred removal, dirty bounds and the
// visibility bytes that drive the became-visible and became-invisible calls.
#include "Runtime/Camera/RendererScene.h"

#include <algorithm>
#include "Platform/Occlusion/OcclusionKit.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
// Keeps the renderers that culling walks in three parallel arrays (nodes, world bounds, visibility
// bytes) that share one index, and that index is the handle each renderer stores. Each move of a
// node must therefore move all three entries, remap the queued indices and tell the renderer its
// new handle. Per frame, moved renderers queue their nodes, the bounds are refreshed, culling
// results arrive through SetVisibleNodes, and NotifyInvisible closes the frame by ageing the
// visibility bits. While callbacks run the arrays keep their size: additions are refused and
// removals wait for EndCameraRender. Occlusion data sorts its static objects to the front, and
// m_StaticObjectCount marks where the dynamic nodes begin.
RendererScene* gRendererScene = nullptr;
}

void CreateRendererScene()
{
    if (gRendererScene == nullptr)
        gRendererScene = new RendererScene();
}

void DestroyRendererScene()
{
    // Renderers that outlive the scene must not point into it.
    if (gRendererScene != nullptr)
        for (int i = 0; i < gRendererScene->GetNodeCount(); ++i)
            if (BaseRenderer* renderer = gRendererScene->GetNode(i).renderer)
                renderer->SetSceneHandle(-1);
    delete gRendererScene;
    gRendererScene = nullptr;
}

// Dereferences without a check, so it needs a created scene; code that may run before creation or
// after destruction has to use the pointer form and test it.
RendererScene& GetRendererScene() { return *gRendererScene; }
RendererScene* GetRendererScenePtr() { return gRendererScene; }

// The constructor and destructor are defined here because the header only forward-declares
// IntermediateRenderers, and the unique_ptr needs the complete type to delete it.
RendererScene::RendererScene()
    : m_IntermediateRenderers(new IntermediateRenderers())
{
}

RendererScene::~RendererScene()
{
    m_IntermediateRenderers->Clear(0);
    // The query lives inside m_OcclusionQueryBlock, which is released only after this body has
    // run, so it has to be destroyed here while its storage still exists.
    OcclusionKit::Query::Destroy(m_OcclusionQuery);
}

// The caller must store the returned index as the renderer's handle; it is not set here. Layer and
// bounds are read once at this point, and later bounds changes arrive through MarkNodeDirty.
int RendererScene::AddRenderer(BaseRenderer& renderer)
{
    // Growing the arrays could reallocate them under the loop that is making the callbacks. The -1
    // equals the handle of a renderer that is not in the scene.
    if (m_CallbackDepth > 0)
        return -1;
    SceneNode node;
    node.renderer = &renderer;
    node.layer = renderer.GetLayer();
    AABB bounds;
    renderer.GetWorldAABB(bounds);
    m_Nodes.push_back(node);
    m_Bounds.push_back(bounds);
    m_Visibility.push_back(0);
    return GetNodeCount() - 1;
}

// Detaches the renderer and hands it back without resetting its stored handle. A repeated call for
// a node already waiting for removal returns null, since its renderer was cleared the first time.
BaseRenderer* RendererScene::RemoveRenderer(int index)
{
    if (index < 0 || index >= GetNodeCount())
    {
        ErrorString("Invalid SceneHandle");
        return nullptr;
    }
    SceneNode& node = m_Nodes[size_t(index)];
    BaseRenderer* renderer = node.renderer;
    if (m_CallbackDepth > 0)
    {
        // The renderer leaves now (it may be gone before the node is); the node
        // keeps its index until the camera's render ends.
        if (!node.pendingRemoval)
            m_PendingRemoval.push_back(index);
        node.pendingRemoval = 1;
        node.renderer = nullptr;
        return renderer;
    }
    RemoveNow(index);
    return renderer;
}

// Fills the hole with the last node, so a removal costs one move and changes the index of at most
// one other node. With five nodes, removing 1 moves node 4 into slot 1 and tells that renderer its
// handle is now 1.
void RendererScene::RemoveNow(int index)
{
    // The index must leave the dirty queue before anything moves: the slot may soon hold another
    // node, whose own queue entry MoveNode renames to this same index.
    m_DirtyList.erase(std::remove(m_DirtyList.begin(), m_DirtyList.end(), index), m_DirtyList.end());
    if (index < m_StaticObjectCount)
    {
        // Static nodes keep their place in the occlusion data's order.
        SceneNode& node = m_Nodes[size_t(index)];
        node.renderer = nullptr;
        node.dirtyQueued = 0;
        node.pendingRemoval = 0;
        m_Visibility[size_t(index)] = 0;
        return;
    }
    const int last = GetNodeCount() - 1;
    if (index != last)
    {
        MoveNode(last, index);
        // The last node may itself be waiting for removal, so its entry has to follow it to the
        // new index.
        std::replace(m_PendingRemoval.begin(), m_PendingRemoval.end(), last, index);
    }
    m_Nodes.pop_back();
    m_Bounds.pop_back();
    m_Visibility.pop_back();
}

void RendererScene::MoveNode(int from, int to)
{
    m_Nodes[size_t(to)] = m_Nodes[size_t(from)];
    m_Bounds[size_t(to)] = m_Bounds[size_t(from)];
    m_Visibility[size_t(to)] = m_Visibility[size_t(from)];
    SceneNode& moved = m_Nodes[size_t(to)];
    // The moved node keeps its place in the dirty queue under its new index.
    std::replace(m_DirtyList.begin(), m_DirtyList.end(), from, to);
    if (moved.renderer != nullptr)
        moved.renderer->SetSceneHandle(to);
}

// Exchanges two nodes and tells both renderers. The dirty queue is not remapped, so it must be
// empty here; InitializeOcclusion ensures that by refreshing the bounds first.
void RendererScene::SwapNodes(int a, int b)
{
    std::swap(m_Nodes[size_t(a)], m_Nodes[size_t(b)]);
    std::swap(m_Bounds[size_t(a)], m_Bounds[size_t(b)]);
    std::swap(m_Visibility[size_t(a)], m_Visibility[size_t(b)]);
    for (int& pending : m_PendingRemoval)
        pending = pending == a ? b : (pending == b ? a : pending);
    for (int index : {a, b})
        if (BaseRenderer* renderer = m_Nodes[size_t(index)].renderer)
            renderer->SetSceneHandle(index);
}

void RendererScene::MarkNodeDirty(int index)
{
    if (index < 0 || index >= GetNodeCount())
        return;
    SceneNode& node = m_Nodes[size_t(index)];
    if (node.dirtyQueued)
        return;
    // The flag keeps an index from being listed twice, however often its renderer moves before the
    // next refresh.
    node.dirtyQueued = 1;
    m_DirtyList.push_back(index);
}

void RendererScene::RecalculateDirtyBounds()
{
    for (int index : m_DirtyList)
    {
        if (index >= GetNodeCount())
            continue;
        SceneNode& node = m_Nodes[size_t(index)];
        if (!node.dirtyQueued)
            continue;
        // A node waiting for removal or an occlusion placeholder has no renderer to ask; its
        // bounds stay as they are and only the flag is cleared.
        if (node.renderer != nullptr)
            node.renderer->GetWorldAABB(m_Bounds[size_t(index)]);
        node.dirtyQueued = 0;
    }
    m_DirtyList.clear();
}

// Both lists count from zero within their own range: with 10 static nodes, dynamic index 3 is node
// 13. The bits are only added, so several cameras accumulate into one frame's result.
void RendererScene::SetVisibleNodes(const std::vector<int>& staticVisible, const std::vector<int>& dynamicVisible)
{
    for (int index : staticVisible)
        m_Visibility[size_t(index)] |= kVisibleCurrentFrame;
    for (int index : dynamicVisible)
        m_Visibility[size_t(index + m_StaticObjectCount)] |= kVisibleCurrentFrame;
    BeginCallbacks();
    // Only visible now, not last frame and not told yet: a second camera in the
    // same frame finds the notified bit set.
    for (size_t i = 0; i < m_Visibility.size(); ++i)
    {
        // A node first seen now holds 1, gets its call and becomes 5, so the next camera skips it.
        // A node also seen last frame holds 3 and gets no call.
        if (m_Visibility[i] != kVisibleCurrentFrame)
            continue;
        if (m_Nodes[i].renderer != nullptr)
            m_Nodes[i].renderer->RendererBecameVisible();
        m_Visibility[i] |= kBecameVisibleCalled;
    }
    EndCallbacks();
}

// Must run once per frame after the last camera's SetVisibleNodes, because it turns this frame's
// bits into the previous frame's.
void RendererScene::NotifyInvisible()
{
    BeginCallbacks();
    for (size_t i = 0; i < m_Visibility.size(); ++i)
    {
        if (m_Visibility[i] == kVisiblePreviousFrame && m_Nodes[i].renderer != nullptr)
            m_Nodes[i].renderer->RendererBecameInvisible();
    }
    EndCallbacks();
    // Waits until the callbacks are done because they are chosen by the old bits. The current bit
    // moves up and the others drop: 5 or 3 becomes 2, while 2 becomes 0, so an invisible node is
    // reported once.
    for (uint8_t& visibility : m_Visibility)
        visibility = static_cast<uint8_t>((visibility & kVisibleCurrentFrame) << 1);
}

void RendererScene::BeginCameraRender()
{
    if (!m_NeedsOcclusionRebuild)
        return;
    // Cleared before the rebuild because CleanupOcclusion, called inside it, may set the flag
    // again.
    m_NeedsOcclusionRebuild = false;
    InitializeOcclusion();
}

// Rebuilds in three stages: find or create a node for each static object, permute the nodes into
// the data's order, then create the query and connect the portals. Without settings or data it
// stops after the clean-up, leaving no query.
void RendererScene::InitializeOcclusion()
{
    RecalculateDirtyBounds();
    CleanupOcclusion();
    SceneSettings* settings = GetSceneSettingsPtr();
    if (settings == nullptr || settings->GetOcclusionData() == nullptr)
        return;
    const OcclusionKit::Tome& tome = *settings->GetOcclusionData();
    const std::vector<PPtr<Renderer>>& objects = settings->GetPVSObjectsArray();
    const int staticCount = tome.GetObjectCount();

    // Where the node of each static object is now: its renderer's node, or an
    // empty placeholder when the renderer is gone, not in the scene or listed twice.
    std::vector<int> position(size_t(staticCount), -1);
    for (int i = 0; i < staticCount; ++i)
    {
        const uint32_t user = tome.GetObjectUserIndex(i);
        Renderer* renderer = user < objects.size() ? objects[user].Resolve() : nullptr;
        const int handle = renderer != nullptr ? renderer->GetSceneHandle() : -1;
        // The handle is trusted only if the node really holds this renderer. The
        // staticOcclusionIndex test catches a renderer listed twice: the first entry claims the
        // node and the second gets a placeholder.
        if (handle >= 0 && handle < GetNodeCount() && m_Nodes[size_t(handle)].renderer == renderer &&
            m_Nodes[size_t(handle)].staticOcclusionIndex == -1 && !m_Nodes[size_t(handle)].pendingRemoval)
        {
            m_Nodes[size_t(handle)].staticOcclusionIndex = i;
            position[size_t(i)] = handle;
            continue;
        }
        SceneNode placeholder;
        placeholder.staticOcclusionIndex = i;
        m_Nodes.push_back(placeholder);
        m_Bounds.push_back(AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)));
        m_Visibility.push_back(0);
        position[size_t(i)] = GetNodeCount() - 1;
    }
    // Node i holds static object i: nodes before i are placed already, so the one
    // displaced from i is a later static object or a dynamic node.
    for (int i = 0; i < staticCount; ++i)
    {
        const int from = position[size_t(i)];
        if (from == i)
            continue;
        // Read before the swap, which moves the displaced node to 'from'. With nodes S1, S0 the
        // positions are {1, 0}: step 0 swaps them and records position 1 for S1, so step 1 finds
        // it in place.
        const int displaced = m_Nodes[size_t(i)].staticOcclusionIndex;
        SwapNodes(i, from);
        if (displaced >= 0)
            position[size_t(displaced)] = from;
    }
    // Set only once the order holds, since SetVisibleNodes offsets dynamic indices by this count
    // and RemoveNow keeps the slots below it.
    m_StaticObjectCount = staticCount;

    // Allocating in units of max_align_t gives the block an alignment fit for the object that is
    // built inside it.
    m_OcclusionQueryBlock.reset(new std::max_align_t[OcclusionKit::kQueryBlockSize / sizeof(std::max_align_t)]);
    m_OcclusionQuery = OcclusionKit::Query::Create(tome, m_OcclusionQueryBlock.get(), OcclusionKit::kQueryBlockSize);
    m_OcclusionData = &tome;
    m_OcclusionCompanion = settings->GetOcclusionCompanion();

    const std::vector<PPtr<OcclusionPortal>>& portals = settings->GetPVSPortalsArray();
    if (tome.GetGateCount() == 0 || portals.empty())
        return;
    // The query is given a pointer into this vector, so it must not be resized while the query
    // exists. A gate whose portal does not resolve keeps the initial 0.
    m_GateStates.assign(OcclusionKit::Query::GetGateStateSize(tome), 0);
    m_OcclusionQuery->AttachGateStates(m_GateStates.data());
    for (int gate = 0; gate < tome.GetGateCount(); ++gate)
    {
        const uint32_t user = tome.GetGateUserIndex(gate);
        // User indices number the objects first and the portals after them: with 10 objects, user
        // 12 is portal 2. A smaller user index makes the subtraction wrap, but the range test on
        // the next line rejects it.
        const size_t entry = size_t(user) - objects.size();
        OcclusionPortal* portal = user >= objects.size() && entry < portals.size() ? portals[entry].Resolve() : nullptr;
        if (portal == nullptr)
            continue;
        portal->SetPortalIndex(gate);
        // The ID is kept rather than the pointer, so that the clean-up can resolve it again and
        // skip a portal that no longer exists.
        m_IndexedPortals.push_back(portal->GetInstanceID());
        OcclusionKit::Query::SetGateState(m_GateStates.data(), gate, portal->IsOpenForCulling());
    }
}

void RendererScene::CleanupOcclusion()
{
    for (int32_t id : m_IndexedPortals)
        if (OcclusionPortal* portal = PPtr<OcclusionPortal>(id).Resolve())
            portal->SetPortalIndex(-1);
    m_IndexedPortals.clear();
    // The query goes before its storage block and the gate states it was attached to.
    OcclusionKit::Query::Destroy(m_OcclusionQuery);
    m_OcclusionQuery = nullptr;
    m_OcclusionQueryBlock.reset();
    m_GateStates.clear();
    m_OcclusionData = nullptr;
    m_OcclusionCompanion = 0;
    for (SceneNode& node : m_Nodes)
        node.staticOcclusionIndex = -1;
    // While callbacks run the nodes keep their places; the rebuild removes the
    // placeholders at the next camera render.
    if (m_CallbackDepth > 0)
    {
        m_NeedsOcclusionRebuild = true;
        return;
    }
    const int staticCount = m_StaticObjectCount;
    // Zeroed before the loop, because RemoveNow would otherwise treat these slots as static and
    // keep them.
    m_StaticObjectCount = 0;
    // Runs downwards so that the node moved into a hole comes from a higher index that was already
    // examined or is dynamic; no placeholder is skipped. Nodes with a pending removal are left to
    // EndCameraRender.
    for (int index = staticCount - 1; index >= 0; --index)
    {
        const SceneNode& node = m_Nodes[size_t(index)];
        if (node.renderer == nullptr && !node.pendingRemoval)
            RemoveNow(index);
    }
}

void RendererScene::SetOcclusionDirty()
{
    CleanupOcclusion();
    m_NeedsOcclusionRebuild = true;
}

void RendererScene::SetPortalState(int portalIndex, bool open)
{
    // Data and query are set and dropped together, so this test also covers the use of
    // m_OcclusionData below.
    if (m_OcclusionQuery == nullptr)
        return;
    if (portalIndex < 0 || portalIndex >= m_OcclusionData->GetGateCount())
    {
        ErrorString("Invalid portal index");
        return;
    }
    if (!m_GateStates.empty())
        OcclusionKit::Query::SetGateState(m_GateStates.data(), portalIndex, open);
}

void RendererScene::EndCameraRender()
{
    if (m_PendingRemoval.empty())
        return;
    std::sort(m_PendingRemoval.begin(), m_PendingRemoval.end());
    m_PendingRemoval.erase(std::unique(m_PendingRemoval.begin(), m_PendingRemoval.end()), m_PendingRemoval.end());
    std::vector<int> removals;
    // Working on a local copy keeps RemoveNow, which rewrites m_PendingRemoval, from changing the
    // list being walked.
    removals.swap(m_PendingRemoval);
    // Highest index first, so a removal never moves a node that is still to be removed. With five
    // nodes and removals 1 and 4, starting at 1 would move node 4 into slot 1, and index 4 would
    // then be out of range.
    for (auto it = removals.rbegin(); it != removals.rend(); ++it)
    {
        if (*it < GetNodeCount())
            RemoveNow(*it);
    }
}
