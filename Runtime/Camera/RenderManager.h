// The render manager: the one object that knows which cameras exist and the
// order they render in (off-screen cameras first, each list by ascending depth),
// the current camera, the window and the current viewport, the renderables drawn
// at fixed queue positions and the components that want "OnRenderObject".
#pragma once

#include <list>
#include <map>
#include <memory>
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Modules/HookSlot.h"
#include "Runtime/Objects/Object.h"

class Camera;
struct CullResults;

// Something drawn by the render loops at a fixed render-queue position.
class Renderable
{
public:
    virtual ~Renderable() {}
    virtual void RenderRenderable(const CullResults& cullResults) = 0;
};

// A script component's link in the "OnRenderObject" list. The component owns
// it; Invoke sends the message.
struct RenderObjectCallbackNode
{
    RenderObjectCallbackNode* previous = nullptr;
    RenderObjectCallbackNode* next = nullptr;
    void (*invoke)(RenderObjectCallbackNode& node) = nullptr;
    bool IsLinked() const { return previous != nullptr; }
    void Unlink();
};

struct RectInt
{
    int x = 0, y = 0, width = 0, height = 0;
};

class RenderManager
{
public:
    typedef std::list<InstanceID> CameraList;
    typedef std::multimap<int, Renderable*> Renderables;

    RenderManager();
    ~RenderManager();

    void AddCamera(Camera* camera);
    void RemoveCamera(Camera* camera);
    // The renderers the cameras culled in and drew since the frame's first camera loop.
    void BeginFrameStatistics() { m_VisibleRendererCount = 0; }
    int GetVisibleRendererCount() const { return m_VisibleRendererCount; }
    void RenderOffscreenCameras();
    void RenderCameras();

    void AddCameraRenderable(Renderable* renderable, int queue);
    void RemoveCameraRenderable(Renderable* renderable);
    const Renderables& GetRenderables() const { return m_Renderables; }

    void AddOnRenderObject(RenderObjectCallbackNode& node);
    void InvokeOnRenderObjectCallbacks();

    Camera* GetCurrentCamera() const;
    void SetCurrentCamera(Camera* camera);
    const Rectf& GetWindowRect() const { return m_WindowRect; }
    void SetWindowRect(const Rectf& rect);
    const RectInt& GetCurrentViewPort() const { return m_CurrentViewPort; }
    void SetCurrentViewPort(const RectInt& rect) { m_CurrentViewPort = rect; }
    const CameraList& GetOnscreenCameras() const { return m_Cameras; }
    const CameraList& GetOffscreenCameras() const { return m_OffScreenCameras; }
    bool IsInsideRenderOrCull() const { return m_InsideRenderOrCull; }

private:
    void AddRemoveCamerasDelayed();

    InstanceID m_CurrentCamera = 0;
    CameraList m_Cameras;
    CameraList m_OffScreenCameras;
    CameraList m_CamerasToAdd;
    CameraList m_CamerasToRemove;
    bool m_InsideRenderOrCull = false;
    Rectf m_WindowRect;
    RectInt m_CurrentViewPort;
    Renderables m_Renderables;
    // Sentinel of the circular "OnRenderObject" list.
    RenderObjectCallbackNode m_OnRenderObjectCallbacks;
    // The camera loops' results, reset for each camera; their arrays keep their
    // memory from frame to frame.
    std::unique_ptr<CullResults> m_CullResults;
    int m_VisibleRendererCount = 0;
};

// The frame times cameras read (velocity, shader time values), from the player's
// time manager through the "rendering" module; zero without it.
struct RenderingTimeHooks
{
    double (*getCurrentTime)() = nullptr;
    float (*getDeltaTime)() = nullptr;
    float (*getSmoothDeltaTime)() = nullptr;
};
HookSlot<RenderingTimeHooks>& RenderingTimeHooksSlot();

void InitializeRenderManager();
void CleanupRenderManager();
RenderManager& GetRenderManager();
RenderManager* GetRenderManagerPtr();

// Brings every renderer whose scene registration is pending into the renderer
// scene; the player loop calls it once a frame and lone camera renders before
// they cull, so nothing waits a frame to be drawn.
void UpdateAllRenderers();

// x and y rounded to nearest, the size from the rounded far edges.
RectInt RoundRectToInt(const Rectf& rect);
