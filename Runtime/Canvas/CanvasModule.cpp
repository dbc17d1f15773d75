// The canvas module: rect transforms, canvases, canvas groups and canvas
// renderers, the canvas manager in the frame's canvas steps, and the rect
// transform's side of reparenting and of the single-transform repair.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Canvas/Canvas.h"
#include "Runtime/Canvas/CanvasBindings.h"
#include "Runtime/Canvas/CanvasGroup.h"
#include "Runtime/Canvas/CanvasManager.h"
#include "Runtime/Canvas/CanvasRenderer.h"
#include "Runtime/Canvas/RectTransform.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Objects/ObjectModelServices.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Scene/RectTransformHooks.h"

namespace
{
// Connects the canvas code to the rest of the engine by filling hook slots when a class
// initialises and clearing them when it cleans up. The frame loop, standalone cameras and
// reparenting call through those slots, and the small adapters here forward the calls to the
// canvas manager or to a rect transform. The manager is shared by the canvas adapters, so it has
// to exist for as long as the canvas slots are filled.
const char* const kDependencies[] = {"objects", "scene", "camera", "shaders", "mesh", "playerloop"};

// Dereferences without a check, so callers may run only between CreateCanvasManager and
// DestroyCanvasManager; the filling and clearing of the hook slots keeps to that span.
CanvasManager& Manager() { return *GetCanvasManager(); }

// The static cast does not check the class, so this hook must be called with a rect transform.
void CaptureBeforeReparent(Transform& transform, Vector3f& worldPosition, RectTransformRect& saved)
{
    Rectf rect;
    static_cast<RectTransform&>(transform).CaptureRectAndPosition(rect, worldPosition);
    saved = RectTransformRect{rect.x, rect.y, rect.width, rect.height};
}

void RestoreAfterReparent(Transform& transform, const Vector3f& worldPosition, const RectTransformRect& saved)
{
    static_cast<RectTransform&>(transform).RestoreRectAndPosition(worldPosition,
                                                                  Rectf(saved.x, saved.y, saved.width, saved.height));
}

void SetAnchoredPosition(Component* rectTransform, float x, float y)
{
    static_cast<RectTransform*>(rectTransform)->SetAnchoredPosition(Vector2f(x, y));
}

// A camera rendered on its own runs the steps before the frame's render, then
// gets the canvases it shows.
void SubmitCanvasesForStandaloneCamera(Camera& camera)
{
    Manager().AlignCameraCanvases();
    SendWillRenderCanvases();
    // Submission comes last so that it picks up what the script callback changed.
    Manager().SubmitCanvasesForCamera(camera);
}

void InitializeCanvasClass()
{
    Canvas::InitializeClass();
    // The manager has to exist before the slots are filled, because the hooks dereference it.
    CreateCanvasManager();
    CanvasLoopHooksSlot().Fill({
        .earlyUpdate = [] { Manager().UpdateCanvasRectTransforms(); },
        .updateCamera = [] { Manager().AlignCameraCanvases(); },
        .willRender = &SendWillRenderCanvases,
        .prepareWorld = [] { Manager().SubmitWorldCanvases(); },
        .prepareCamera = [] { Manager().SubmitCameraCanvases(); },
        .renderOverlay = [] { Manager().RenderOverlays(); },
    });
    CameraCanvasHooksSlot().Fill({.submitCanvases = &SubmitCanvasesForStandaloneCamera});
}

void CleanupCanvasClass()
{
    // Emptying both slots first means that no hook can reach the manager once it is destroyed.
    CanvasLoopHooksSlot().Clear();
    CameraCanvasHooksSlot().Clear();
    ReleaseDefaultCanvasMaterials();
    DestroyCanvasManager();
}

void InitializeRectTransformClass()
{
    RectTransform::InitializeClass();
    RectTransformHooksSlot().Fill(
        {.captureBeforeReparent = &CaptureBeforeReparent, .restoreAfterReparent = &RestoreAfterReparent});
    // A plain function pointer rather than a hook slot, so it is absent from kFilledHooks and the
    // clean-up sets it back to null itself.
    GetTransformServices().setAnchoredPosition = &SetAnchoredPosition;
}

void CleanupRectTransformClass()
{
    RectTransformHooksSlot().Clear();
    GetTransformServices().setAnchoredPosition = nullptr;
}

const ModuleClassEntry kClasses[] = {
    EngineClassRow<CanvasRenderer>({.initialize = &CanvasRenderer::InitializeClass}),
    EngineClassRow<CanvasGroup>({.initialize = &CanvasGroup::InitializeClass}),
    EngineClassRow<RectTransform>({.initialize = &InitializeRectTransformClass, .cleanup = &CleanupRectTransformClass}),
    EngineClassRow<Canvas>({.initialize = &InitializeCanvasClass, .cleanup = &CleanupCanvasClass}),
};

const HookSlotAccessor kFilledHooks[] = {&FilledHook<&CanvasLoopHooksSlot>, &FilledHook<&RectTransformHooksSlot>,
                                         &FilledHook<&CameraCanvasHooksSlot>};

const ModuleDescription kCanvasModule = {
    .name = "canvas",
    .dependencies = kDependencies,
    .classes = kClasses,
    .internalCalls = GetCanvasInternalCalls(),
    .filledHooks = kFilledHooks,
};
}

NORVA_REGISTER_MODULE(NorvaCanvas, kCanvasModule)
