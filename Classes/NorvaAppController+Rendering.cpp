// The application controller's rendering half: interface selection, the
// display link and the frame tick, and the engine's graphics callbacks.
#include "Classes/NorvaAppController.h"

#include <cstdio>
#include <cstdlib>
#include "Classes/DeviceSettings.h"
#include "Classes/MainThreadGraphics.h"
#include "Classes/Norva/CameraCapture.h"
#include "Classes/Norva/DisplayManager.h"
#include "Classes/Norva/GlesHelper.h"
#include "Classes/Norva/MetalHelper.h"
#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/UI/NorvaView.h"
#include "Platform/App/DisplayLink.h"
#include "Platform/GLES/GLESContext.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/GraphicsDevices/metal/DisplayBuffersMTL.h"

bool g_RenderingInitialized = false;
// Raised by RunOneFrameWithoutPresent for the length of one frame; callbackPresent then shows
// nothing.
bool g_SkipPresent = false;

namespace
{
// 0 means no interface has been selected, which both selectRenderingAPI and renderingAPI test for.
int s_SelectedRenderingAPI = 0;
GLESContext* s_MainEAGLContext = nullptr;

// A successful probe is also the creation of the main context: it is kept here until
// ResetRenderingSelection deletes it.
bool ProbeOpenGLES(int api)
{
    s_MainEAGLContext = GLESContext::Create(api, nullptr);
    return s_MainEAGLContext != nullptr;
}
}

int GetSelectedRenderingAPI() { return s_SelectedRenderingAPI; }
GLESContext* GetMainEAGLContext() { return s_MainEAGLContext; }

// Puts the selection and the shell's flags back so that selectRenderingAPI can run again without
// hitting its assertion. The main context is unbound before it is deleted, or the current context
// would be left pointing at freed memory.
void ResetRenderingSelection()
{
    ForgetMetalDevice();
    if (GLESContext::GetCurrent() == s_MainEAGLContext)
        GLESContext::SetCurrent(nullptr);
    delete s_MainEAGLContext;
    s_MainEAGLContext = nullptr;
    s_SelectedRenderingAPI = 0;
    g_RenderingInitialized = false;
    g_SkipPresent = false;
    g_EngineStarted = false;
    g_DidResignActive = false;
    g_AutorotationApplied = false;
}

// Tries the interfaces from most to least preferred and keeps the first that probes successfully.
// On system 7.1 Metal is passed over, OpenGL ES 3 is tried, then OpenGL ES 2. The version flags
// must have been set by InitializeAppEnvironment before. If nothing works the selection stays 0,
// and the next renderingAPI call aborts.
void NorvaAppController::selectRenderingAPI()
{
    if (s_SelectedRenderingAPI != 0)
        ShellAssertionFailed("[NorvaAppController selectRenderingApi] called twice", "Classes/NorvaAppController+Rendering", 85);
    const struct
    {
        int api;
        bool allowed;
    } candidates[] = {{apiMetal, g_iOS80OrLater}, {apiOpenGLES3, g_iOS70OrLater}, {apiOpenGLES2, true}};
    for (const auto& candidate : candidates)
    {
        if (!candidate.allowed || !IsRenderingAPIAllowed(candidate.api))
            continue;
        const bool ok = candidate.api == apiMetal ? ProbeMetalDevice() : ProbeOpenGLES(candidate.api);
        if (ok)
        {
            s_SelectedRenderingAPI = candidate.api;
            return;
        }
    }
}

int NorvaAppController::renderingAPI() const
{
    if (s_SelectedRenderingAPI == 0)
        ShellAssertionFailed("[NorvaAppController renderingAPI] called before [NorvaAppController selectRenderingApi]",
                             "Classes/NorvaAppController+Rendering", 91);
    return s_SelectedRenderingAPI;
}

void NorvaAppController::createDisplayLink()
{
    const int interval = DisplayLinkIntervalForFrameRate(GetShellTargetFrameRate());
    if (interval < 1)
        ShellAssertionFailed("animationFrameInterval >= 1", "Classes/NorvaAppController+Rendering", 27);
    // The callback captures this, so the link must not outlive the controller; the destructor
    // resets it.
    _displayLink.reset(new DisplayLink([this] { repaintDisplayLink(); }, interval));
}

void NorvaAppController::callbackFramerateChange(int framesPerSecond)
{
    // A rate of 0 or less keeps the rate the display link started with.
    if (_displayLink)
        _displayLink->SetFrameInterval(DisplayLinkIntervalForFrameRate(framesPerSecond));
}

void NorvaAppController::repaintDisplayLink()
{
    // Ticks are dropped while the app is inactive. The last frame in applicationWillResignActive
    // calls RunOneFrame directly and does not pass through here.
    if (!g_DidResignActive)
        repaint();
}

// A requested orientation and a changed surface are dealt with before the frame, so the player
// loop draws to a surface that already fits.
void NorvaAppController::repaint()
{
    checkOrientationRequest();
    _norvaView->recreateGLESSurfaceIfNeeded();
    // Captured frames reach the camera textures on the main thread before the frame.
    DeliverCameraFrames();
    if (!IsEngineInBackground())
        RunOneFrame(false);
}

// Input comes first, then the displays are prepared, the player loop runs, and the displays are
// finished. The forced form skips the quit test and is used for the frame drawn on resigning
// active.
void RunOneFrame(bool forcePlayerLoop)
{
    PrepareFrameInput();
    {
        // The inner scope ends this object before the player loop begins.
        MainThreadGraphics graphics;
        DisplayManager::Instance().prepareRendering();
    }
    if (forcePlayerLoop)
        RunPlayerLoopOnce();
    else if (!PlayerLoopStep())
    {
        // A script asked to quit: the player has shut down.
        std::fflush(stdout);
        ShutdownRuntime();
        std::exit(0);
    }
    DisplayManager::Instance().teardownRendering();
}

// Waits on a fence inserted after the frame, so the CPU goes on only when the device has reached
// it. The skip flag is lowered after that wait, not before.
void RunOneFrameWithoutPresent()
{
    g_SkipPresent = true;
    if (!IsEngineInBackground())
        RunOneFrame(false);
    if (IsGfxDevice())
        GetGfxDevice().WaitOnCPUFence(GetGfxDevice().InsertCPUFence());
    g_SkipPresent = false;
}

void NorvaAppController::callbackGfxInited()
{
    MainThreadGraphics graphics;
    if (s_SelectedRenderingAPI == apiMetal)
        InitRenderingMTL();
    else
        InitRenderingGLES();
    g_RenderingInitialized = true;
    shouldAttachRenderDelegate();
    // Tested only after shouldAttachRenderDelegate has run, so a delegate attached there still
    // hears of the main surface.
    if (_renderDelegate)
        _renderDelegate->mainDisplayInited(_mainDisplay->surface());
    _norvaView->recreateGLESSurface();
    _mainDisplay->surface()->allowScreenshot = 1;
}

void NorvaAppController::callbackPresent(const NorvaFrameStats&)
{
    // A frame that is skipped is not counted as presented either.
    if (!g_SkipPresent && !g_DidResignActive)
    {
        DisplayManager::Instance().present();
        CountPresentedFrame();
    }
}

void NotifyGfxInited()
{
    if (NorvaAppController* controller = GetAppController())
        controller->callbackGfxInited();
}

void NotifyPresent(const NorvaFrameStats& stats)
{
    if (NorvaAppController* controller = GetAppController())
        controller->callbackPresent(stats);
}

void NotifyFramerateChange(int framesPerSecond)
{
    if (NorvaAppController* controller = GetAppController())
        controller->callbackFramerateChange(framesPerSecond);
}

// The resolution is settled before the main display sets up its rendering. OpenGL ES then needs
// the main context current on this thread, while Metal is handed the queue held by the main
// surface, so it is read after initRendering.
void InitializeMainDisplayRendering(int& width, int& height)
{
    QueryTargetResolution(width, height);
    RequestResolution(width, height);
    DisplayManager::Instance().mainDisplay()->initRendering();
    if (s_SelectedRenderingAPI != apiMetal)
        GLESContext::SetCurrent(s_MainEAGLContext);
    else
        SetCommandQueueMTL(GetMainCommandQueue());
}

// Null when there is no display manager, no main surface, or a surface of another interface. The
// api field is checked before surfaceMTL is used. The surface keeps ownership of the queue.
MetalCommandQueue* GetMainCommandQueue()
{
    DisplayConnection* main = DisplayManager::Exists() ? DisplayManager::Instance().mainDisplay() : nullptr;
    if (main == nullptr || main->surface() == nullptr || main->surface()->api != apiMetal)
        return nullptr;
    return main->surfaceMTL()->commandQueue.get();
}
