// RendererScene: node registration, hole filling on removal and the dirty-bounds queue.
#include "Runtime/Camera/RendererScene.h"

#include <algorithm>
#include <functional>
#include "Runtime/Camera/Renderer.h"

namespace
{
RendererScene* s_RendererScene = nullptr;
}

RendererScene& GetRendererScene() { return *s_RendererScene; }
RendererScene* GetRendererScenePtr() { return s_RendererScene; }

void CreateRendererScene()
{
    if (s_RendererScene == nullptr)
        s_RendererScene = new RendererScene();
}

void DestroyRendererScene()
{
    // Renderers that outlive the scene must not point into it.
    if (s_RendererScene != nullptr)
        for (int i = 0; i < s_RendererScene->GetNodeCount(); ++i)
            if (Renderer* renderer = s_RendererScene->GetNode(i).renderer)
                renderer->SetSceneHandle(-1);
    delete s_RendererScene;
    s_RendererScene = nullptr;
}

int RendererScene::AddRenderer(Renderer& renderer)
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
    return int(m_Nodes.size()) - 1;
}

Renderer* RendererScene::RemoveRenderer(int index)
{
    if (index < 0 || index >= GetNodeCount())
        return nullptr;
    SceneNode& node = m_Nodes[size_t(index)];
    Renderer* renderer = node.renderer;
    if (m_CallbackDepth > 0)
    {
        // The renderer leaves now; its node goes when the callbacks end.
        if (!node.pendingRemoval)
            m_PendingRemovals.push_back(index);
        node.pendingRemoval = 1;
        node.renderer = nullptr;
        return renderer;
    }
    RemoveNow(index);
    return renderer;
}

void RendererScene::RemoveNow(int index)
{
    const size_t last = m_Nodes.size() - 1;
    m_DirtyNodes.erase(std::remove(m_DirtyNodes.begin(), m_DirtyNodes.end(), int32_t(index)), m_DirtyNodes.end());
    if (size_t(index) != last)
    {
        m_Nodes[size_t(index)] = m_Nodes[last];
        m_Bounds[size_t(index)] = m_Bounds[last];
        m_Visibility[size_t(index)] = m_Visibility[last];
        // The moved node keeps its place in the dirty queue under its new index.
        std::replace(m_DirtyNodes.begin(), m_DirtyNodes.end(), int32_t(last), int32_t(index));
        std::replace(m_PendingRemovals.begin(), m_PendingRemovals.end(), int32_t(last), int32_t(index));
        if (Renderer* moved = m_Nodes[size_t(index)].renderer)
            moved->SetSceneHandle(index);
    }
    m_Nodes.pop_back();
    m_Bounds.pop_back();
    m_Visibility.pop_back();
}

void RendererScene::EndCallbacks()
{
    if (m_CallbackDepth > 0 && --m_CallbackDepth > 0)
        return;
    // Highest index first, so a later removal never moves a node still waiting.
    std::sort(m_PendingRemovals.begin(), m_PendingRemovals.end(), std::greater<int32_t>());
    std::vector<int32_t> removals;
    removals.swap(m_PendingRemovals);
    for (int32_t index : removals)
        RemoveNow(index);
}

void RendererScene::MarkNodeDirty(int index)
{
    SceneNode& node = m_Nodes[size_t(index)];
    if (node.dirtyQueued)
        return;
    node.dirtyQueued = 1;
    m_DirtyNodes.push_back(index);
}

void RendererScene::RecalculateDirtyBounds()
{
    for (int32_t index : m_DirtyNodes)
    {
        SceneNode& node = m_Nodes[size_t(index)];
        node.dirtyQueued = 0;
        if (node.renderer != nullptr)
            node.renderer->GetWorldAABB(m_Bounds[size_t(index)]);
    }
    m_DirtyNodes.clear();
}
