// RenderManager: the camera lists and their two per-frame loops, delayed list
// changes made from inside a loop, renderables and the "OnRenderObject" pass.
#include "Runtime/Camera/RenderManager.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"

namespace
{
// Null before InitializeRenderManager and after CleanupRenderManager. GetRenderManager
// dereferences it unchecked, so code that may run outside that span needs GetRenderManagerPtr and
// a null test.
RenderManager* gRenderManager = nullptr;

// The lists hold IDs, not pointers, so a camera is looked up again at each use and a null result
// has to be handled.
Camera* ResolveCamera(InstanceID id) { return PPtr<Camera>(id).Resolve(); }

void RemoveID(RenderManager::CameraList& list, InstanceID id) { list.remove(id); }

// The circular list's sentinel links to itself when empty.
void InitSentinel(RenderObjectCallbackNode& sentinel) { sentinel.previous = sentinel.next = &sentinel; }

// Passing the sentinel as the position appends at the tail. The node must be in no list, since its
// old links are overwritten without mending its former neighbours.
void InsertBefore(RenderObjectCallbackNode& position, RenderObjectCallbackNode& node)
{
    node.next = &position;
    node.previous = position.previous;
    position.previous->next = &node;
    position.previous = &node;
}
}

void RenderObjectCallbackNode::Unlink()
{
    // A null link marks a node that is in no list, which makes a repeated Unlink harmless.
    if (previous == nullptr)
        return;
    previous->next = next;
    next->previous = previous;
    previous = next = nullptr;
}

NORVA_DEFINE_HOOK_SLOT(RenderingTimeHooksSlot, RenderingTimeHooks, "RenderingTimeHooks", "rendering")

void InitializeRenderManager()
{
    if (gRenderManager == nullptr)
        gRenderManager = new RenderManager();
}

void CleanupRenderManager()
{
    delete gRenderManager;
    gRenderManager = nullptr;
}

RenderManager& GetRenderManager() { return *gRenderManager; }
RenderManager* GetRenderManagerPtr() { return gRenderManager; }

// Rounds the edges, not the size, so rectangles sharing an edge still meet. With x = 0.4 and width
// = 10.2 the edges become 0 and 11, giving width 11 where rounding the width alone would give 10.
RectInt RoundRectToInt(const Rectf& rect)
{
    RectInt out;
    out.x = int(std::floor(rect.x + 0.5f));
    out.y = int(std::floor(rect.y + 0.5f));
    out.width = int(std::floor(rect.x + rect.width + 0.5f)) - out.x;
    out.height = int(std::floor(rect.y + rect.height + 0.5f)) - out.y;
    return out;
}

RenderManager::RenderManager()
    : m_WindowRect(0.0f, 0.0f, 128.0f, 128.0f)
    , m_CullResults(new CullResults())
{
    m_CurrentViewPort.width = m_CurrentViewPort.height = 128;
    InitSentinel(m_OnRenderObjectCallbacks);
}

RenderManager::~RenderManager()
{
    // The nodes are not owned: they are unlinked, not deleted, so one that outlives the manager
    // keeps no pointer to the sentinel.
    while (m_OnRenderObjectCallbacks.next != &m_OnRenderObjectCallbacks)
        m_OnRenderObjectCallbacks.next->Unlink();
}

Camera* RenderManager::GetCurrentCamera() const { return ResolveCamera(m_CurrentCamera); }

void RenderManager::SetCurrentCamera(Camera* camera) { m_CurrentCamera = camera != nullptr ? camera->GetInstanceID() : 0; }

void RenderManager::AddCamera(Camera* camera)
{
    const InstanceID id = camera->GetInstanceID();
    if (m_InsideRenderOrCull)
    {
        // The latest request wins: an ID sits in at most one of the two pending lists, and only
        // once. The sorted lists stay untouched because a loop is iterating over one of them.
        RemoveID(m_CamerasToRemove, id);
        RemoveID(m_CamerasToAdd, id);
        m_CamerasToAdd.push_back(id);
        return;
    }
    RemoveID(m_CamerasToAdd, id);
    RemoveID(m_CamerasToRemove, id);
    // Both lists are cleared because the target texture may have changed since the last add.
    // Adding a listed camera again therefore re-sorts it by its present depth.
    RemoveID(m_Cameras, id);
    RemoveID(m_OffScreenCameras, id);
    CameraList& list = camera->GetTargetTexture() != nullptr ? m_OffScreenCameras : m_Cameras;
    // Before the first camera of strictly greater depth: equal depths keep the
    // order they were added in.
    const float depth = camera->GetDepth();
    auto position = list.begin();
    for (; position != list.end(); ++position)
    {
        Camera* listed = ResolveCamera(*position);
        if (listed != nullptr && listed->GetDepth() > depth)
            break;
    }
    list.insert(position, id);
}

void RenderManager::RemoveCamera(Camera* camera)
{
    const InstanceID id = camera->GetInstanceID();
    RemoveID(m_CamerasToAdd, id);
    RemoveID(m_CamerasToRemove, id);
    if (m_InsideRenderOrCull)
        m_CamerasToRemove.push_back(id);
    else
    {
        RemoveID(m_Cameras, id);
        RemoveID(m_OffScreenCameras, id);
    }
    if (m_CurrentCamera == id)
        m_CurrentCamera = m_Cameras.empty() ? 0 : m_Cameras.front();
}

void RenderManager::AddRemoveCamerasDelayed()
{
    CameraList removals;
    // Swapped into a local list because RemoveCamera erases from m_CamerasToRemove, which would
    // invalidate the iteration.
    removals.swap(m_CamerasToRemove);
    for (InstanceID id : removals)
    {
        if (Camera* camera = ResolveCamera(id))
            RemoveCamera(camera);
        else
        {
            // A destroyed camera leaves the sorted lists too.
            RemoveID(m_Cameras, id);
            RemoveID(m_OffScreenCameras, id);
        }
    }
    CameraList additions;
    additions.swap(m_CamerasToAdd);
    for (InstanceID id : additions)
    {
        if (Camera* camera = ResolveCamera(id))
            AddCamera(camera);
    }
}

void RenderManager::RenderOffscreenCameras()
{
    m_InsideRenderOrCull = true;
    const RectInt savedViewPort = m_CurrentViewPort;
    for (InstanceID id : m_OffScreenCameras)
    {
        Camera* camera = ResolveCamera(id);
        SetCurrentCamera(camera);
        if (camera == nullptr)
            continue;
        CullResults& results = *m_CullResults;
        results.Reset();
        // All cameras of the loop share one CullResults, hence the reset before each. The enabled
        // state is read again after culling, so a camera disabled during Cull is not rendered.
        if (camera->GetEnabled())
            camera->Cull(results);
        if (camera->GetEnabled())
        {
            camera->Render(results, kRenderFlagSetRenderTarget);
            m_VisibleRendererCount += int(results.nodes.size());
        }
    }
    m_CullResults->Reset();
    m_CurrentViewPort = savedViewPort;
    // Must be cleared before the delayed changes are applied; otherwise AddCamera and RemoveCamera
    // would just queue them again.
    m_InsideRenderOrCull = false;
    AddRemoveCamerasDelayed();
}

void RenderManager::RenderCameras()
{
    m_InsideRenderOrCull = true;
    RendererScene* scene = GetRendererScenePtr();
    for (InstanceID id : m_Cameras)
    {
        if (scene != nullptr)
            scene->BeginCameraRender();
        Camera* camera = ResolveCamera(id);
        SetCurrentCamera(camera);
        // The stereo path is not handed the shared cull results, and its renderers are not added
        // to m_VisibleRendererCount here.
        if (camera != nullptr && camera->GetEnabled() && camera->GetStereoEnabled())
            camera->RenderStereo(kRenderFlagSetRenderTarget);
        else if (camera != nullptr)
        {
            CullResults& results = *m_CullResults;
            results.Reset();
            if (camera->GetEnabled())
                camera->Cull(results);
            if (camera->GetEnabled())
            {
                camera->Render(results, kRenderFlagSetRenderTarget);
                m_VisibleRendererCount += int(results.nodes.size());
            }
        }
        if (scene != nullptr)
            scene->EndCameraRender();
    }
    m_CullResults->Reset();
    m_InsideRenderOrCull = false;
    AddRemoveCamerasDelayed();
}

void RenderManager::AddCameraRenderable(Renderable* renderable, int queue)
{
    // After every entry of the same queue value.
    m_Renderables.insert(m_Renderables.upper_bound(queue), std::make_pair(queue, renderable));
}

void RenderManager::RemoveCameraRenderable(Renderable* renderable)
{
    // The map is keyed by queue, so finding a renderable takes a full scan, which also removes it
    // from every queue it was added under.
    for (auto it = m_Renderables.begin(); it != m_Renderables.end();)
    {
        if (it->second == renderable)
            it = m_Renderables.erase(it);
        else
            ++it;
    }
}

void RenderManager::AddOnRenderObject(RenderObjectCallbackNode& node)
{
    // Makes adding a listed node again move it to the end instead of corrupting the links.
    node.Unlink();
    InsertBefore(m_OnRenderObjectCallbacks, node);
}

void RenderManager::InvokeOnRenderObjectCallbacks()
{
    RenderObjectCallbackNode& list = m_OnRenderObjectCallbacks;
    // The splice below needs at least one node: with an empty list, pass.next would be the
    // sentinel itself and the loop would treat it as a callback.
    if (list.next == &list)
        return;
    // Everything moves to a pass list; each node goes back to the main list
    // before it is called, so a component may unlink itself or others safely.
    RenderObjectCallbackNode pass;
    InitSentinel(pass);
    // With nodes A and B, pass becomes the ring pass, A, B and the main list is empty. Nodes added
    // by a callback join the main list, so they are first called in the next invocation.
    pass.next = list.next;
    pass.previous = list.previous;
    pass.next->previous = &pass;
    pass.previous->next = &pass;
    InitSentinel(list);
    while (pass.next != &pass)
    {
        RenderObjectCallbackNode& node = *pass.next;
        node.Unlink();
        InsertBefore(list, node);
        if (node.invoke != nullptr)
            node.invoke(node);
    }
}

void RenderManager::SetWindowRect(const Rectf& rect)
{
    m_WindowRect = rect;
    for (InstanceID id : m_Cameras)
    {
        if (Camera* camera = ResolveCamera(id))
            camera->WindowSizeHasChanged();
    }
}

void UpdateAllRenderers() { Renderer::ProcessPendingUpdates(); }
