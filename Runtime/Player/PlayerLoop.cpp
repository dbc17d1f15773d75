// One frame of the player, every step in the order it runs. A step of a module
// that is not built reads an empty slot and is skipped (see PlayerLoopHooks.h).
#include "Runtime/Player/PlayerLoop.h"

#include <atomic>
#include <cmath>
#include <ctime>
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/FrameCount.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ModuleInterfaces.h"
#include "Runtime/Scene/BehaviourManager.h"
#include "Runtime/Scene/DelayedCallManager.h"

namespace
{
bool g_InPlayerLoop = false;
PlayerLoopHook g_EarlyFrameHook = nullptr;
bool g_MouseInsideWindow = false;
FrameStats g_FrameStats = {};
std::atomic<bool> g_InterruptRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from signal handlers");

uint64_t ReadTicks()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

// Adds the time of the scope to one FrameStats field.
class TimedStep
{
public:
    explicit TimedStep(uint64_t& field)
        : m_Field(field)
        , m_Start(ReadTicks())
    {
    }
    ~TimedStep() { m_Field += ReadTicks() - m_Start; }

private:
    uint64_t& m_Field;
    uint64_t m_Start;
};

// Skips a call its provider left empty.
void CallHook(PlayerLoopHook hook)
{
    if (hook != nullptr)
        hook();
}

void UpdateDelayedCalls(int mask)
{
    if (Object* manager = GetManagerFromContext(kDelayedCallManager))
    {
        TimedStep timed(g_FrameStats.coroutineTicks);
        static_cast<DelayedCallManager*>(manager)->Update(mask);
    }
}

void UpdateNetworkManagers()
{
    for (int slot : {kNetworkManager, kMasterServerInterface})
        if (Object* manager = GetManagerFromContext(slot))
            static_cast<GameManager*>(manager)->UpdateNetworking();
}

enum DeviceRecovery
{
    kDeviceValid,
    kDeviceLost,         // the invalid-state handler gave up
    kDeviceStillInvalid, // the handler kept claiming recovery without it
};

// The device's valid-state query with its invalid-state handler. Before the
// frame one attempt is made; the render step retries while the handler claims
// recovery, a bounded number of times, so such a handler cannot hang the frame.
DeviceRecovery RecoverDevice(GfxDevice& device, bool renderStep)
{
    const int attempts = renderStep ? kMaxDeviceRecoveryAttempts : 1;
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        if (renderStep && !device.IsInsideFrame())
            device.BeginFrame();
        if (device.IsValidState())
            return kDeviceValid;
        if (!device.HandleInvalidState())
            return kDeviceLost;
        if (!renderStep)
            return kDeviceValid;
    }
    return kDeviceStillInvalid;
}
}

bool PlayerLoop()
{
    // 1-2. Re-entry is refused; a lost device that does not recover skips the frame.
    if (g_InPlayerLoop)
    {
        ErrorString("PlayerLoop called recursively!");
        return true;
    }
    g_InPlayerLoop = true;
    GfxDevice& device = GetGfxDevice();
    if (!device.IsValidState() && RecoverDevice(device, false) == kDeviceLost)
    {
        PrintConsole("Skipped frame because GfxDevice is in invalid state (device lost)\n");
        g_InPlayerLoop = false;
        return false;
    }

    RenderingLoopHooks& rendering = RenderingLoopHooksSlot().Table();
    RenderTextureLoopHooks& renderTextures = RenderTextureLoopHooksSlot().Table();
    GuiLoopHooks& gui = GuiLoopHooksSlot().Table();
    ParticleLoopHooks& particles = ParticleLoopHooksSlot().Table();
    LoadingLoopHooks& loading = LoadingLoopHooksSlot().Table();
    AppShellLoopHooks& app = AppShellLoopHooksSlot().Table();
    ScriptLoopHooks& scripts = ScriptLoopHooksSlot().Table();
    AnimatorLoopHooks& animator = AnimatorLoopHooksSlot().Table();
    LegacyAnimationLoopHooks& animation = LegacyAnimationLoopHooksSlot().Table();
    PhysicsLoopHooks& physics = PhysicsLoopHooksSlot().Table();
    Physics2DLoopHooks& physics2D = Physics2DLoopHooksSlot().Table();
    NavigationLoopHooks& navigation = NavigationLoopHooksSlot().Table();
    CanvasLoopHooks& canvas = CanvasLoopHooksSlot().Table();
    TimeManager& time = GetTimeManager();
    InputManager* input = GetInputManagerPtr();
    IAudio* audio = GetIAudio();

    // 3. Procedural materials.
    if (rendering.updateProceduralMaterials)
        rendering.updateProceduralMaterials(false);
    // 4. Mouse inside the window.
    UpdateMouseInsideWindow();
    // 5-6. Time, then the early frame hook.
    time.Update();
    CallHook(g_EarlyFrameHook);
    // 7. Web streams.
    if (loading.updateWebStreams)
        loading.updateWebStreams();
    // 8. Finished asynchronous loads.
    if (loading.updatePreloading)
        loading.updatePreloading();
    // 9. Renderer scene visibility.
    if (rendering.rendererSceneVisibility)
        rendering.rendererSceneVisibility();
    // 10. Temporary render textures unused for more than 15 frames.
    if (renderTextures.renderBufferUpkeep)
        renderTextures.renderBufferUpkeep(15);
    // 11. GUI text cache entries unused for more than 5 rendered frames.
    if (gui.textCacheUpkeep)
        gui.textCacheUpkeep(5);
    CallHook(TextLayoutLoopHooksSlot().Table().ageCache);
    // 12. Canvas early update.
    CallHook(canvas.earlyUpdate);
    // 13. Input.
    if (input != nullptr)
        input->ProcessInput();
    // 14. Delayed calls of the start-up pass.
    UpdateDelayedCalls(kRunStartupFrame);
    // 15. Zero-length physics step while time stands still.
    if (std::fabs(time.GetTimeScale()) < 0.000001f)
        CallHook(physics.zeroTimeStep);
    // 16. The application layer's pending notifications.
    if (app.deliverNotifications)
        app.deliverNotifications();

    // 17. Fixed steps.
    int fixedSteps = 0;
    while (!IsPlayerLoopInterruptRequested() && time.StepFixedTime())
    {
        if (fixedSteps == 0)
            CallHook(physics.preFixedSync);
        if (audio != nullptr)
            audio->FixedUpdate();
        {
            TimedStep timed(g_FrameStats.fixedBehaviourTicks);
            GetFixedBehaviourManager().Update();
        }
        {
            TimedStep timed(g_FrameStats.animationTicks);
            CallHook(animator.fixedPass1);
            CallHook(animation.update);
        }
        {
            TimedStep timed(g_FrameStats.fixedPhysicsTicks);
            CallHook(physics.fixedStep);
            CallHook(physics2D.fixedStep);
        }
        CallHook(animator.fixedPass2);
        UpdateDelayedCalls(kRunFixedFrameRate);
        ++fixedSteps;
    }
    g_FrameStats.fixedStepCount = fixedSteps;

    // 18. Interpolation after the fixed steps.
    CallHook(physics.interpolate);
    CallHook(physics2D.interpolate);
    // 19. Text-field input before the GUI runs.
    const bool textFieldInput = input != nullptr && input->GetTextFieldInput();
    // 20. GUI input events.
    if (gui.feedInputEvents)
        gui.feedInputEvents();
    // 21. Script mouse events.
    BuildSettings* build = GetBuildSettingsPtr();
    if (build != nullptr && build->usesOnMouseEvents && scripts.sendMouseEvents)
        scripts.sendMouseEvents(gui.getMouseUsed && gui.getMouseUsed() ? 1 : 0, 1);
    // 22. Navigation.
    CallHook(navigation.update);
    // 23. Update.
    {
        TimedStep timed(g_FrameStats.behaviourTicks);
        GetBehaviourManager().Update();
    }
    // 24. Delayed calls after Update.
    UpdateDelayedCalls(kRunDynamicFrameRate);
    // 25. Animation.
    {
        TimedStep timed(g_FrameStats.animationTicks);
        CallHook(animator.pass1);
        CallHook(animation.update);
        CallHook(animator.pass2);
    }
    // 26. Networking managers.
    UpdateNetworkManagers();
    const bool particlesRun = time.GetDeltaTime() >= 0.0001f;
    // 27. Particle systems start their update.
    if (particlesRun && particles.beginUpdate)
        particles.beginUpdate();
    // 28. LateUpdate.
    {
        TimedStep timed(g_FrameStats.behaviourTicks);
        GetLateBehaviourManager().Update();
    }
    // 29. Delayed calls after LateUpdate.
    UpdateDelayedCalls(kRunDynamicFrameRate);
    // 30. Audio.
    if (audio != nullptr)
        audio->Update();
    // 31. Legacy particle emitters.
    if (particlesRun && particles.updateLegacyEmitters)
        particles.updateLegacyEmitters(time.GetDeltaTime());
    // 32. Extra physics scenes.
    if (device.IsValidState())
        CallHook(physics.sceneJobs);
    // 33. Particle systems finish their update.
    if (particlesRun && particles.endUpdate)
        particles.endUpdate();
    if (rendering.updateAllRenderers)
        rendering.updateAllRenderers();
    // 34. Skinned meshes.
    {
        TimedStep timed(g_FrameStats.skinningTicks);
        if (device.IsValidState() && rendering.updateSkinnedMeshes)
            rendering.updateSkinnedMeshes();
    }
    // 35. Queued native-to-script messages, and the natives of finalized wrappers.
    if (app.dispatchScriptMessages)
        app.dispatchScriptMessages();
    CallHook(scripts.releaseQueuedNatives);
    // 36. The late update list.
    GetUpdateManager().Update();
    // 37. Video textures.
    if (device.IsValidState() && audio != nullptr)
        audio->UpdateVideoTextures();
    // 38. Canvases before rendering.
    CallHook(canvas.updateCamera);
    CallHook(canvas.willRender);
    CallHook(canvas.prepareWorld);
    CallHook(canvas.prepareCamera);
    // 39. Render and present; end-of-frame delayed calls.
    {
        // Added after the present, so the present path sees the previous frame's render time.
        const uint64_t renderStart = ReadTicks();
        RenderPlayerFrame();
        UpdateDelayedCalls(kEndOfFrame);
        device.EndFrame();
        FinishPlayerFrame();
        g_FrameStats.renderTicks += ReadTicks() - renderStart;
    }
    // 40. Renderer scene end of frame.
    if (rendering.rendererSceneEndOfFrame)
        rendering.rendererSceneEndOfFrame();
    // 41. A requested resolution change.
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->ApplyPendingResolution();
    // 42. End of input; frame index; materials; a text field that took input resets the axes.
    if (input != nullptr)
        input->InputEndFrame();
    GetInputEventQueue().Clear();
    ++g_PlayerLoopFrameCount;
    if (rendering.materialEndOfFrame)
        rendering.materialEndOfFrame();
    if (input != nullptr && !textFieldInput && input->GetTextFieldInput())
        input->ResetInputAxes();
    // 43. Memory upkeep.
    GetMemoryManager().FrameMaintenance(false);
    // 44. At most one Game Center result.
    if (app.deliverGameCenterResult)
        app.deliverGameCenterResult();
    // 45. Done.
    device.ResetFrameStats();
    g_InPlayerLoop = false;
    return true;
}

void RenderPlayerFrame()
{
    GfxDevice& device = GetGfxDevice();
    const DeviceRecovery recovery = RecoverDevice(device, true);
    if (recovery == kDeviceLost)
    {
        PrintConsole("Skipped rendering frame because GfxDevice is in invalid state (device lost)\n");
        return;
    }
    if (recovery == kDeviceStillInvalid)
    {
        ErrorString("Skipped rendering frame because GfxDevice is in invalid state (device lost)");
        return;
    }
    RenderingLoopHooks& rendering = RenderingLoopHooksSlot().Table();
    if (rendering.renderCameras)
        rendering.renderCameras();
    CallHook(CanvasLoopHooksSlot().Table().renderOverlay);
    GuiLoopHooks& gui = GuiLoopHooksSlot().Table();
    if (gui.repaint)
        gui.repaint();
}

void PresentPlayerFrame()
{
    GetGfxDevice().PresentFrame();
    g_FrameStats = FrameStats{};
}

void FinishPlayerFrame() { PresentPlayerFrame(); }

void UpdateMouseInsideWindow()
{
    InputManager* input = GetInputManagerPtr();
    ScreenManager* screen = GetScreenManagerPtr();
    if (input == nullptr || screen == nullptr)
        return;
    const Vector2f& mouse = input->GetMousePosition();
    g_MouseInsideWindow = mouse.x >= 0.0f && mouse.x <= static_cast<float>(screen->GetWidth()) && mouse.y >= 0.0f &&
                          mouse.y <= static_cast<float>(screen->GetHeight());
}

bool IsMouseInsideWindow() { return g_MouseInsideWindow; }

void RequestPlayerLoopInterrupt() { g_InterruptRequested.store(true, std::memory_order_relaxed); }

bool IsPlayerLoopInterruptRequested() { return g_InterruptRequested.load(std::memory_order_relaxed); }

const FrameStats& GetFrameStats() { return g_FrameStats; }

void SetEarlyFrameHook(PlayerLoopHook hook) { g_EarlyFrameHook = hook; }

bool IsInPlayerLoop() { return g_InPlayerLoop; }

uint32_t GetPlayerFrameIndex() { return uint32_t(g_PlayerLoopFrameCount); }
