// The canvas manager: the sorted list of canvases, the dirty renderers per
// canvas, and the frame's canvas steps.
#include "Runtime/Canvas/CanvasManager.h"

#include <algorithm>
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Canvas/Canvas.h"
#include "Runtime/Canvas/CanvasRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/PropertySheet.h"

namespace
{
// Null before CreateCanvasManager and after DestroyCanvasManager, so callers such as
// Canvas::UpdateBatches test it.
CanvasManager* g_CanvasManager = nullptr;

// The depth comparison the canvas shaders read: less or equal for the canvases the
// cameras draw, always for the overlays.
void SetGUIZTestMode(float mode)
{
    // The name is looked up once, on the first call, and the id is kept.
    static const int nameID = GetFastPropertyNameID("norva_GUIZTestMode");
    Tintscript::GetGlobalPropertySheet().SetFloat(nameID, mode);
}

// Within one mode: overlays by sorting order, camera canvases farther first,
// world canvases equal; modes in ascending order.
bool RendersBefore(Canvas* a, Canvas* b)
{
    const int ma = a->GetRenderMode(), mb = b->GetRenderMode();
    if (ma != mb)
        return ma < mb;
    if (ma == kRenderModeOverlay)
        return a->GetSortingOrder() < b->GetSortingOrder();
    // A plane distance of 100 comes before one of 10, so the nearer canvas follows the farther
    // one.
    if (ma == kRenderModeCamera)
        return a->GetPlaneDistance() > b->GetPlaneDistance();
    // Neither of two world canvases comes before the other, so the stable sort keeps their list
    // order.
    return false;
}
}

CanvasManager* GetCanvasManager() { return g_CanvasManager; }
void CreateCanvasManager() { g_CanvasManager = new CanvasManager(); }

void DestroyCanvasManager()
{
    delete g_CanvasManager;
    g_CanvasManager = nullptr;
}

void CanvasManager::AddCanvas(Canvas& canvas)
{
    if (std::find(m_Canvases.begin(), m_Canvases.end(), &canvas) != m_Canvases.end())
        return;
    if (canvas.GetRenderMode() == kRenderModeOverlay && !m_Canvases.empty())
    {
        // Goes in front of the first canvas with a greater order, so equal orders keep their order
        // of arrival: adding 2 to 0, 2, 5 puts it before the 5.
        auto at = std::find_if(m_Canvases.begin(), m_Canvases.end(),
                               [&](Canvas* listed) { return listed->GetSortingOrder() > canvas.GetSortingOrder(); });
        m_Canvases.insert(at, &canvas);
        return;
    }
    m_Canvases.push_back(&canvas);
}

void CanvasManager::RemoveCanvas(Canvas& canvas)
{
    auto found = std::find(m_Canvases.begin(), m_Canvases.end(), &canvas);
    if (found != m_Canvases.end())
        m_Canvases.erase(found);
    // Dirty renderers are keyed by canvas pointer; dropping the entry keeps a later canvas at the
    // same address from inheriting them.
    m_DirtyRenderers.erase(&canvas);
}

void CanvasManager::SortCanvases() { std::stable_sort(m_Canvases.begin(), m_Canvases.end(), RendersBefore); }

int CanvasManager::GetRenderOrder(const Canvas& canvas) const
{
    auto found = std::find(m_Canvases.begin(), m_Canvases.end(), &canvas);
    // A canvas that is not in the list gives the list's size, such as 3 with three canvases.
    return int(found - m_Canvases.begin());
}

void CanvasManager::AddDirtyRenderer(Canvas* canvas, CanvasRenderer& renderer)
{
    // A renderer marked twice before a flush is held, and synced, once.
    if (canvas != nullptr)
        m_DirtyRenderers[canvas].insert(&renderer);
}

void CanvasManager::RemoveDirtyRenderer(Canvas* canvas, CanvasRenderer& renderer)
{
    if (canvas == nullptr)
        return;
    auto found = m_DirtyRenderers.find(canvas);
    if (found != m_DirtyRenderers.end())
        found->second.erase(&renderer);
}

void CanvasManager::FlushDirtyRenderers(Canvas* canvas)
{
    if (canvas == nullptr)
        return;
    auto found = m_DirtyRenderers.find(canvas);
    if (found == m_DirtyRenderers.end())
        return;
    // SyncElements must not remove a renderer from this canvas's set, because the loop is running
    // over it.
    for (CanvasRenderer* renderer : found->second)
        renderer->SyncElements();
    found->second.clear();
}

size_t CanvasManager::GetDirtyRendererCount(Canvas* canvas) const
{
    auto found = m_DirtyRenderers.find(canvas);
    return found != m_DirtyRenderers.end() ? found->second.size() : 0;
}

void CanvasManager::UpdateCanvasRectTransforms()
{
    // A copy, so canvases may join or leave m_Canvases during the calls without upsetting the
    // loop; the passes below do the same.
    const std::vector<Canvas*> canvases = m_Canvases;
    for (Canvas* canvas : canvases)
        Canvas::UpdateCanvasRectTransform(*canvas, false);
}

void CanvasManager::AlignCameraCanvases()
{
    const std::vector<Canvas*> canvases = m_Canvases;
    for (Canvas* canvas : canvases)
        if (canvas->GetRenderMode() == kRenderModeCamera)
            canvas->AlignWithCamera();
}

void CanvasManager::SubmitWorldCanvases()
{
    // The mode is a global property that stays until changed, so each pass sets its own before it
    // submits or draws.
    SetGUIZTestMode(4.0f);
    // One counter runs over the canvases of this pass in list order, so later canvases get higher
    // numbers until it wraps at 16 bits.
    int counter = 0;
    const std::vector<Canvas*> canvases = m_Canvases;
    for (Canvas* canvas : canvases)
        if (canvas->GetRenderMode() == kRenderModeWorld)
            canvas->SubmitCanvas(nullptr, counter);
}

void CanvasManager::SubmitCameraCanvases()
{
    SetGUIZTestMode(4.0f);
    int counter = 0;
    const std::vector<Canvas*> canvases = m_Canvases;
    for (Canvas* canvas : canvases)
        if (canvas->GetRenderMode() == kRenderModeCamera)
            canvas->SubmitCanvas(canvas->GetCamera(), counter);
}

void CanvasManager::RenderOverlays()
{
    // The window rectangle is rounded to whole pixels, and the viewport is set once for all
    // overlays.
    const RectInt window = RoundRectToInt(GetRenderManager().GetWindowRect());
    GetGfxDevice().SetViewport(window.x, window.y, window.width, window.height);
    SetGUIZTestMode(8.0f);
    const std::vector<Canvas*> canvases = m_Canvases;
    for (Canvas* canvas : canvases)
        if (canvas->GetRenderMode() == kRenderModeOverlay)
            canvas->RenderOverlay();
}

void CanvasManager::SubmitCanvasesForCamera(Camera& camera)
{
    SetGUIZTestMode(4.0f);
    int counter = 0;
    const std::vector<Canvas*> canvases = m_Canvases;
    for (Canvas* canvas : canvases)
    {
        const int mode = canvas->GetRenderMode();
        // World canvases go to whichever camera is passed in, camera canvases only to the one they
        // name.
        if (mode == kRenderModeWorld || (mode == kRenderModeCamera && canvas->GetCamera() == &camera))
            canvas->SubmitCanvas(&camera, counter);
    }
}

void SendWillRenderCanvases()
{
    // Nothing is called while there is no scripting manager, or when the managed method can't be
    // found.
    if (GetScriptingManagerPtr() == nullptr)
        return;
    ScriptingInvocation invocation("NorvaEngine.dll", "NorvaEngine", "Canvas", "SendWillRenderCanvases");
    if (invocation.method.method != nullptr)
        invocation.Invoke();
}
