// RendererScene: node registration, deferred removal, dirty bounds and the
// visibility bytes that drive the became-visible and became-invisible calls.
#include "Runtime/Camera/RendererScene.h"

#include <algorithm>
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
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

RendererScene& GetRendererScene() { return *gRendererScene; }
RendererScene* GetRendererScenePtr() { return gRendererScene; }

RendererScene::RendererScene()
    : m_IntermediateRenderers(new IntermediateRenderers())
{
}

RendererScene::~RendererScene() { m_IntermediateRenderers->Clear(0); }

int RendererScene::AddRenderer(BaseRenderer& renderer)
{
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

void RendererScene::RemoveNow(int index)
{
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

void RendererScene::MarkNodeDirty(int index)
{
    if (index < 0 || index >= GetNodeCount())
        return;
    SceneNode& node = m_Nodes[size_t(index)];
    if (node.dirtyQueued)
        return;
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
        if (node.renderer != nullptr)
            node.renderer->GetWorldAABB(m_Bounds[size_t(index)]);
        node.dirtyQueued = 0;
    }
    m_DirtyList.clear();
}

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
        if (m_Visibility[i] != kVisibleCurrentFrame)
            continue;
        if (m_Nodes[i].renderer != nullptr)
            m_Nodes[i].renderer->RendererBecameVisible();
        m_Visibility[i] |= kBecameVisibleCalled;
    }
    EndCallbacks();
}

void RendererScene::NotifyInvisible()
{
    BeginCallbacks();
    for (size_t i = 0; i < m_Visibility.size(); ++i)
    {
        if (m_Visibility[i] == kVisiblePreviousFrame && m_Nodes[i].renderer != nullptr)
            m_Nodes[i].renderer->RendererBecameInvisible();
    }
    EndCallbacks();
    for (uint8_t& visibility : m_Visibility)
        visibility = static_cast<uint8_t>((visibility & kVisibleCurrentFrame) << 1);
}

void RendererScene::BeginCameraRender() {}

void RendererScene::EndCameraRender()
{
    if (m_PendingRemoval.empty())
        return;
    std::sort(m_PendingRemoval.begin(), m_PendingRemoval.end());
    m_PendingRemoval.erase(std::unique(m_PendingRemoval.begin(), m_PendingRemoval.end()), m_PendingRemoval.end());
    std::vector<int> removals;
    removals.swap(m_PendingRemoval);
    for (auto it = removals.rbegin(); it != removals.rend(); ++it)
    {
        if (*it < GetNodeCount())
            RemoveNow(*it);
    }
}
