// Every entry point the player loop calls in a module that the core does not
// own. The 21 module hooks are plain function slots that a module stores into in
// its initialisation; the other groups are hook slots of the module registry,
// one per provider module. A slot that nobody filled is skipped: the provider is
// either not built (the slot is absent) or has nothing to do there.
#pragma once

#include <cstdint>
#include "Runtime/Objects/ModuleRegistry.h"

class LoadAwakeQueue;

typedef void (*PlayerLoopHook)();

// The module hooks, by slot number.
enum PlayerLoopHookSlot : int
{
    kFixedAnimatorPass2 = 0,        // animator: second fixed-step pass
    kAnimatorPass2 = 1,             // animator: second per-frame pass
    kAnimatorPass1 = 2,             // animator: first per-frame pass
    kFixedAnimatorPass1 = 3,        // animator: first fixed-step pass
    kPhysicsFixedStep = 4,          // 3D physics: one fixed step
    kPhysicsInterpolate = 5,        // 3D physics: interpolation after the fixed steps
    kPhysicsZeroTimeStep = 6,       // 3D physics: zero-length step while the time scale is 0
    kPhysicsSceneJobs = 7,          // 3D physics: extra scenes as one job group
    kPhysicsPreFixedSync = 8,       // 3D physics: poses into bodies before the first fixed step
    kPhysics2DInterpolate = 9,      // 2D physics: interpolation
    kPhysics2DFixedStep = 10,       // 2D physics: one fixed step
    kNavigationUpdate = 11,         // navigation: agents and crowd
    kLegacyAnimationFixedHook = 12, // legacy animation: filled, never called by the loop
    kLegacyAnimationUpdate = 13,    // legacy animation: fixed or per-frame list
    kCanvasPrepareWorld = 14,       // canvas: render mode 2 before rendering
    kCanvasPrepareCamera = 15,      // canvas: render mode 1 before rendering
    kCanvasRenderOverlay = 16,      // canvas: screen overlays, inside the render step
    kCanvasEarlyUpdate = 17,        // canvas: early per-canvas update
    kCanvasUpdateCamera = 18,       // canvas: render-mode-1 canvases
    kCanvasWillRender = 19,         // canvas: the managed "SendWillRenderCanvases"
    kEarlyFrameHook = 20,           // right after the time update
    kPlayerLoopHookCount = 21,
};

struct PlayerLoopHooks
{
    PlayerLoopHook slots[kPlayerLoopHookCount] = {};
};

// Written during engine initialisation, read by every frame.
PlayerLoopHooks& GetPlayerLoopHooks();

// Provider "loading": the preload manager, the level-load operation and web streams.
struct LoadingLoopHooks
{
    void (*updateWebStreams)();                 // pending downloads, under their list's lock
    void (*updatePreloading)();                 // integrate finished operations on the main thread
    void (*stopPreloading)();                   // stop background work (quit)
    void (*destroyPreloadManager)();            // clean-up
    // Queues level 0 ("mainData" with "sharedassets0.assets") and waits until every
    // queued operation is integrated (the integration runs PlayerLoadLevel).
    void (*loadFirstLevel)();
    bool (*isLoadingLevel)();
    // The level load step's unload of the current level (kept objects survive).
    void (*unloadLevelObjects)();
    // The level load step's read and awake of the new level's objects; ends with AfterLevelLoad.
    void (*loadLevelObjects)(const char* levelPath, LoadAwakeQueue* awakeQueue);
};
HookSlot<LoadingLoopHooks>& LoadingLoopHooksSlot();

// Provider "scriptcomponents": what the loop asks of the script side beyond the
// behaviour managers and delayed calls (which are the scene module's).
struct ScriptLoopHooks
{
    void (*sendMouseEvents)(int mouseUsed, int flag);    // managed "SendMouseEvents.DoSendMouseEvents"
    void (*collectGarbage)();                           // a full collection of the script heap
    void (*cleanupScriptRuntime)();                     // at shut-down, after the engine clean-up
};
HookSlot<ScriptLoopHooks>& ScriptLoopHooksSlot();

// Provider "appshell": the application layer's side of the frame and of shut-down.
struct AppShellLoopHooks
{
    void (*deliverNotifications)();                     // pending notifications to scripts
    void (*dispatchScriptMessages)();                   // queued native-to-script messages
    void (*deliverGameCenterResult)();                  // at most one queued result
    void (*savePreferences)();
    void (*teardownInput)();
    void (*framerateChanged)(int targetFrameRate);
    void (*hideKeyboard)();
    // The one-time hardware statistics report; answers a request handle or null.
    void* (*sendHardwareStats)();
    void (*releaseHardwareStats)(void* request);
};
HookSlot<AppShellLoopHooks>& AppShellLoopHooksSlot();

// Provider "rendering": the renderer scene, temporary render textures, cameras,
// skinning, materials and procedural materials.
struct RenderingLoopHooks
{
    void (*updateProceduralMaterials)(bool force);
    void (*rendererSceneVisibility)();                  // visible-this-frame bits move to last frame
    void (*renderBufferUpkeep)(int frameLimit);         // release textures unused for longer
    void (*renderCameras)();                            // both camera lists
    void (*updateSkinnedMeshes)();
    void (*rendererSceneEndOfFrame)();
    void (*materialEndOfFrame)();
};
HookSlot<RenderingLoopHooks>& RenderingLoopHooksSlot();

// Provider "gui": the immediate-mode GUI manager and its text cache.
struct GuiLoopHooks
{
    void (*textCacheUpkeep)(int frameLimit);            // destroy entries unused for longer
    void (*clearTextCache)();
    void (*feedInputEvents)();
    bool (*getMouseUsed)();
    void (*repaint)();
};
HookSlot<GuiLoopHooks>& GuiLoopHooksSlot();

// Provider "particles": particle systems and legacy emitters.
struct ParticleLoopHooks
{
    void (*beginUpdate)();
    void (*endUpdate)();                                // also syncs jobs and the deferred renderers
    void (*updateLegacyEmitters)(float deltaTime);
};
HookSlot<ParticleLoopHooks>& ParticleLoopHooksSlot();
