// Every entry point the player loop calls in a module that the core does not
// own: one hook slot per provider module, filled in the module's initialisation
// and checked at start-up (ModuleRegistry.h). A call that its provider left
// empty is skipped: the provider is either not built (the slot is absent) or
// has nothing to do there.
#pragma once

#include <cstdint>
#include "Runtime/Objects/ModuleRegistry.h"

class LoadAwakeQueue;

typedef void (*PlayerLoopHook)();

// Provider "animator": the animators' passes, per frame and per fixed step.
struct AnimatorLoopHooks
{
    PlayerLoopHook fixedPass1 = nullptr; // first pass of the fixed-step animators
    PlayerLoopHook fixedPass2 = nullptr; // second pass of the fixed-step animators
    PlayerLoopHook pass1 = nullptr;      // first pass of the per-frame animators
    PlayerLoopHook pass2 = nullptr;      // second pass of the per-frame animators
};
HookSlot<AnimatorLoopHooks>& AnimatorLoopHooksSlot();

// Provider "animation": legacy animations.
struct LegacyAnimationLoopHooks
{
    PlayerLoopHook update = nullptr;    // the fixed-step or the per-frame list
    PlayerLoopHook fixedHook = nullptr; // the same routine; filled, never called by the loop
};
HookSlot<LegacyAnimationLoopHooks>& LegacyAnimationLoopHooksSlot();

// Provider "physics": the 3D physics scene.
struct PhysicsLoopHooks
{
    PlayerLoopHook preFixedSync = nullptr; // poses into bodies before the first fixed step
    PlayerLoopHook fixedStep = nullptr;    // one fixed step
    PlayerLoopHook interpolate = nullptr;  // after the fixed steps
    PlayerLoopHook zeroTimeStep = nullptr; // a zero-length step while the time scale is 0
    PlayerLoopHook sceneJobs = nullptr;    // extra scenes as one job group
};
HookSlot<PhysicsLoopHooks>& PhysicsLoopHooksSlot();

// Provider "physics2d": the 2D physics world.
struct Physics2DLoopHooks
{
    PlayerLoopHook fixedStep = nullptr;
    PlayerLoopHook interpolate = nullptr;
};
HookSlot<Physics2DLoopHooks>& Physics2DLoopHooksSlot();

// Provider "navigation": agents and crowd.
struct NavigationLoopHooks
{
    PlayerLoopHook update = nullptr;
};
HookSlot<NavigationLoopHooks>& NavigationLoopHooksSlot();

// Provider "canvas": the UI canvases.
struct CanvasLoopHooks
{
    PlayerLoopHook earlyUpdate = nullptr;   // early per-canvas update
    PlayerLoopHook updateCamera = nullptr;  // render-mode-1 canvases
    PlayerLoopHook willRender = nullptr;    // the managed "SendWillRenderCanvases"
    PlayerLoopHook prepareWorld = nullptr;  // render mode 2 before rendering
    PlayerLoopHook prepareCamera = nullptr; // render mode 1 before rendering
    PlayerLoopHook renderOverlay = nullptr; // screen overlays, inside the render step
};
HookSlot<CanvasLoopHooks>& CanvasLoopHooksSlot();

// Right after the time update. No module fills it: tests step into the frame here.
void SetEarlyFrameHook(PlayerLoopHook hook);

// Provider "loading": the preload manager, the level-load operation and web streams.
struct LoadingLoopHooks
{
    void (*updateWebStreams)() = nullptr;      // pending downloads, under their list's lock
    void (*updatePreloading)() = nullptr;      // integrate finished operations on the main thread
    void (*stopPreloading)() = nullptr;        // stop background work (quit)
    void (*destroyPreloadManager)() = nullptr; // clean-up
    // Queues level 0 ("mainData" with "sharedassets0.assets") and waits until every
    // queued operation is integrated (the integration runs PlayerLoadLevel).
    void (*loadFirstLevel)() = nullptr;
    bool (*isLoadingLevel)() = nullptr;
    // The level load step's unload of the current level (kept objects survive).
    void (*unloadLevelObjects)() = nullptr;
    // The level load step's read and awake of the new level's objects; ends with AfterLevelLoad.
    void (*loadLevelObjects)(const char* levelPath, LoadAwakeQueue* awakeQueue) = nullptr;
};
HookSlot<LoadingLoopHooks>& LoadingLoopHooksSlot();

// Provider "scriptcomponents": what the loop asks of the script side beyond the
// behaviour managers and delayed calls (which are the scene module's).
struct ScriptLoopHooks
{
    void (*sendMouseEvents)(int mouseUsed, int flag) = nullptr; // managed "SendMouseEvents.DoSendMouseEvents"
    void (*collectGarbage)() = nullptr;                         // a full collection of the script heap
    void (*cleanupScriptRuntime)() = nullptr;                   // at shut-down, after the engine clean-up
    void (*releaseQueuedNatives)() = nullptr;                   // natives that finalizers left to the main thread
};
HookSlot<ScriptLoopHooks>& ScriptLoopHooksSlot();

// Provider "appshell": the application layer's side of the frame and of shut-down.
struct AppShellLoopHooks
{
    void (*deliverNotifications)() = nullptr;    // pending notifications to scripts
    void (*dispatchScriptMessages)() = nullptr;  // queued native-to-script messages
    void (*deliverGameCenterResult)() = nullptr; // at most one queued result
    void (*savePreferences)() = nullptr;
    void (*teardownInput)() = nullptr;
    void (*framerateChanged)(int targetFrameRate) = nullptr;
    void (*hideKeyboard)() = nullptr;
    // The one-time hardware statistics report; answers a request handle or null.
    void* (*sendHardwareStats)() = nullptr;
    void (*releaseHardwareStats)(void* request) = nullptr;
};
HookSlot<AppShellLoopHooks>& AppShellLoopHooksSlot();

// Provider "rendering": the renderer scene, cameras, skinning, materials and
// procedural materials.
struct RenderingLoopHooks
{
    void (*updateProceduralMaterials)(bool force) = nullptr;
    void (*rendererSceneVisibility)() = nullptr; // visible-this-frame bits move to last frame
    void (*renderCameras)() = nullptr;           // both camera lists
    void (*updateAllRenderers)() = nullptr;      // pending scene registrations, before any culling
    void (*updateSkinnedMeshes)() = nullptr;
    void (*rendererSceneEndOfFrame)() = nullptr;
    void (*materialEndOfFrame)() = nullptr;
};
HookSlot<RenderingLoopHooks>& RenderingLoopHooksSlot();

// Provider "rendertextureloop": the temporary render-texture pool.
struct RenderTextureLoopHooks
{
    void (*renderBufferUpkeep)(int frameLimit) = nullptr; // release textures unused for longer
};
HookSlot<RenderTextureLoopHooks>& RenderTextureLoopHooksSlot();

// Provider "gui": the immediate-mode GUI manager and its text cache.
struct GuiLoopHooks
{
    void (*textCacheUpkeep)(int frameLimit) = nullptr; // destroy entries unused for longer
    void (*clearTextCache)() = nullptr;
    void (*feedInputEvents)() = nullptr;
    bool (*getMouseUsed)() = nullptr;
    void (*repaint)() = nullptr;
};
HookSlot<GuiLoopHooks>& GuiLoopHooksSlot();

// Provider "textlayoutloop": the text layout cache of GUI text and text meshes.
struct TextLayoutLoopHooks
{
    void (*ageCache)() = nullptr; // free entries unused for more than five frames
    void (*clearCache)() = nullptr;
};
HookSlot<TextLayoutLoopHooks>& TextLayoutLoopHooksSlot();

// Provider "particles": particle systems and legacy emitters.
struct ParticleLoopHooks
{
    void (*beginUpdate)() = nullptr;
    void (*endUpdate)() = nullptr; // also syncs jobs and the deferred renderers
    void (*updateLegacyEmitters)(float deltaTime) = nullptr;
};
HookSlot<ParticleLoopHooks>& ParticleLoopHooksSlot();
