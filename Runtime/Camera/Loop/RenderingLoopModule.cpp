// The rendering module: once per frame the renderer scene ages its visibility
// bytes, pending renderers join the scene, skinned meshes deform and the render
// manager renders its off-screen, then its on-screen cameras; at the end of the
// frame the meshes drawn for it are dropped. Cameras read the player's frame
// times, and render textures read the current camera's rectangles and the
// window through the slots filled here.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/Loop/ScreenCaptureRendering.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/RenderTexture/RenderTextureHooks.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Player/ScreenCapture.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Settings/QualitySettings.h"

namespace
{
// Connects the player loop, render textures, quality settings and screen capture to the cameras
// through five hook slots, filled at initialization and cleared at cleanup. The functions in
// between are thin adapters that look up the current manager, scene or camera on each call and
// keep no state of their own. Where a lookup may find nothing, they do nothing or return a neutral
// value, so a hook can run before a camera is current.
const char* const kDependencies[] = {"camera", "rendertextures", "playerloop"};

// The window follows the screen; cameras with an implicit aspect follow it.
void SyncWindowRect()
{
    ScreenManager* screen = GetScreenManagerPtr();
    // With no screen or an empty one, the last window rectangle stays in use, so no camera gets a
    // zero-sized window.
    if (screen == nullptr || screen->GetWidth() <= 0 || screen->GetHeight() <= 0)
        return;
    const Rectf rect(0.0f, 0.0f, float(screen->GetWidth()), float(screen->GetHeight()));
    RenderManager& manager = GetRenderManager();
    // An unchanged size must not reset the current viewport, so both setters run only on a change,
    // such as from 1280 x 720 to 1920 x 1080.
    if (manager.GetWindowRect() == rect)
        return;
    manager.SetWindowRect(rect);
    manager.SetCurrentViewPort(RoundRectToInt(rect));
}

void RenderAllCameras()
{
    // The window is brought up to date first, so that both camera passes see this frame's size.
    // The statistics start before either pass, and off-screen cameras go first, so their results
    // are ready for the on-screen ones.
    SyncWindowRect();
    RenderManager& manager = GetRenderManager();
    manager.BeginFrameStatistics();
    manager.RenderOffscreenCameras();
    manager.RenderCameras();
}

void NotifyInvisible()
{
    if (RendererScene* scene = GetRendererScenePtr())
        scene->NotifyInvisible();
}

// Meshes drawn for every camera live for the frame they were drawn in.
void EndOfFrame()
{
    // This must run after the cameras, as clearing sooner would drop meshes still waiting to be
    // drawn.
    if (RendererScene* scene = GetRendererScenePtr())
        scene->GetIntermediateRenderers().Clear(0);
}

// Without a current camera this returns false and leaves the output untouched, so callers must
// test the result before reading it.
bool GetCurrentCameraPixelRect(ScreenRect& out)
{
    Camera* camera = GetRenderManager().GetCurrentCamera();
    if (camera == nullptr)
        return false;
    const Rectf rect = camera->GetPixelRect(false);
    out = ScreenRect{rect.x, rect.y, rect.width, rect.height};
    return true;
}

ScreenRect GetWindowRect()
{
    const Rectf& rect = GetRenderManager().GetWindowRect();
    return ScreenRect{rect.x, rect.y, rect.width, rect.height};
}

// Unlike the pixel rectangle, this one has a fallback: outside camera rendering the whole window
// is returned, so the result is usable without a test.
ScreenRect GetCurrentCameraRenderRect()
{
    Camera* camera = GetRenderManager().GetCurrentCamera();
    if (camera == nullptr)
        return GetWindowRect();
    const Rectf rect = camera->GetRenderRectangle();
    return ScreenRect{rect.x, rect.y, rect.width, rect.height};
}

bool IsCurrentCameraHDR()
{
    Camera* camera = GetRenderManager().GetCurrentCamera();
    return camera != nullptr && camera->GetUsingHDR();
}

Matrix4x4f GetCurrentCameraProjectionMatrix()
{
    Camera* camera = GetRenderManager().GetCurrentCamera();
    // Without a camera the caller gets a default-constructed matrix and no sign that it is not a
    // real projection.
    return camera != nullptr ? camera->GetProjectionMatrix() : Matrix4x4f();
}

// The time is a double because a float loses fine steps as it grows: near 100000 seconds,
// neighbouring floats are about 0.008 seconds apart.
double GetCurrentTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

// Without a time manager the step is 0, so a caller that divides by it has to test for that.
float GetDeltaTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}

float GetSmoothDeltaTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetSmoothDeltaTime() : 0.0f;
}

void InitializeRenderingLoop()
{
    // Designated initializers must follow the order in which the hook struct declares its members,
    // so reordering these lines can stop the build.
    RenderingLoopHooksSlot().Fill({
        .rendererSceneVisibility = &NotifyInvisible,
        .renderCameras = &RenderAllCameras,
        .updateAllRenderers = &UpdateAllRenderers,
        .updateSkinnedMeshes = &SkinnedMeshRenderer::SkinAllRenderers,
        .rendererSceneEndOfFrame = &EndOfFrame,
    });
    RenderTextureCameraHooksSlot().Fill({
        .getCurrentCameraPixelRect = &GetCurrentCameraPixelRect,
        .getWindowRect = &GetWindowRect,
        .getCurrentCameraRenderRect = &GetCurrentCameraRenderRect,
        .isCurrentCameraHDR = &IsCurrentCameraHDR,
        .getCurrentCameraProjectionMatrix = &GetCurrentCameraProjectionMatrix,
    });
    // The function that runs before each frame's cameras also serves here; its early return makes
    // repeated calls harmless.
    QualityScreenTargetsSlot().Fill({.requestCurrentResolution = &SyncWindowRect});
    RenderingTimeHooksSlot().Fill({
        .getCurrentTime = &GetCurrentTime,
        .getDeltaTime = &GetDeltaTime,
        .getSmoothDeltaTime = &GetSmoothDeltaTime,
    });
    // This slot takes the address of an object, which has to stay alive until the slot is cleared.
    ScreenCaptureRendererSlot().Fill(&GetRenderingScreenCapture());
}

// Clears the same five slots that initialization fills, so none is left pointing at this module's
// functions. A slot added there needs a line here and in kFilledHooks.
void CleanupRenderingLoop()
{
    RenderingLoopHooksSlot().Clear();
    RenderTextureCameraHooksSlot().Clear();
    QualityScreenTargetsSlot().Clear();
    RenderingTimeHooksSlot().Clear();
    ScreenCaptureRendererSlot().Clear();
}

const HookSlotAccessor kFilledHooks[] = {
    &FilledHook<&RenderingLoopHooksSlot>, &FilledHook<&RenderTextureCameraHooksSlot>, &FilledHook<&QualityScreenTargetsSlot>,
    &FilledHook<&RenderingTimeHooksSlot>, &FilledHook<&ScreenCaptureRendererSlot>,
};

const ModuleDescription kRenderingModule = {
    .name = "rendering",
    .dependencies = kDependencies,
    .initialize = &InitializeRenderingLoop,
    .cleanup = &CleanupRenderingLoop,
    .filledHooks = kFilledHooks,
};
}

// The description has internal linkage, so it has to be registered from this source file.
NORVA_REGISTER_MODULE(NorvaCameraLoop, kRenderingModule)
