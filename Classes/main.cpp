// norva-player: runs a data folder in the application shell, windowed (SDL2)
// or headless (EGL without a window, life-cycle events from a script).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <time.h>
#include "Classes/AppLayerHooks.h"
#include "Classes/EngineHooks.h"
#include "Classes/GameControllers.h"
#include "Classes/InfoPlist.h"
#include "Classes/MainThreadGraphics.h"
#include "Classes/NorvaAppController.h"
#include "Classes/Norva/DisplayManager.h"
#include "Classes/Norva/GlesHelper.h"
#include "Classes/PlayerCommandLine.h"
#include "Classes/ScriptModules.h"
#include "Classes/ShellInput.h"
#include "Classes/UI/NorvaView.h"
#include "Platform/App/Application.h"
#include "Platform/App/Device.h"
#include "Platform/App/DisplayLink.h"
#include "Platform/GLES/GLESContext.h"
#include "Platform/App/RunLoop.h"
#include "Platform/App/DesktopWindow.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Player/ScreenCapture.h"

namespace
{
// The platform version the shell reports: every version flag holds.
const char* const kShellSystemVersion = "8.2";

// Error and warning lines the run logged, counted on their way to the console.
int g_ErrorLines = 0;
int g_WarningLines = 0;
ConsolePrintHook g_NextConsoleHook = nullptr;

int CountLoggedLines(LogType type, const char* format, va_list args)
{
    if (type == kLogTypeError || type == kLogTypeAssert || type == kLogTypeException)
        ++g_ErrorLines;
    else if (type == kLogTypeWarning)
        ++g_WarningLines;
    return g_NextConsoleHook != nullptr ? g_NextConsoleHook(type, format, args) : 1;
}

// Script exceptions reach the console through the log printer, so the hook
// above never sees them as errors; they are error lines all the same.
int ErrorLines() { return g_ErrorLines + GetDispatchedLogEntryCount(kLogTypeException); }

void CountLogLines()
{
    g_NextConsoleHook = GetConsolePrintHook();
    SetConsolePrintHook(&CountLoggedLines);
}

// Ctrl-C or a termination request: the run ends after the current frame (which takes
// no further fixed step) through the application's terminate path (preferences saved,
// engine cleaned up), and exits with 128 plus the signal's number, as a shell reports a
// run the signal ended. A second signal ends the process at once.
volatile std::sig_atomic_t g_Interrupted = 0;

void OnInterrupt(int signal)
{
    g_Interrupted = signal;
    RequestPlayerLoopInterrupt();
}

void EndOnInterrupt()
{
    struct sigaction action = {};
    action.sa_handler = &OnInterrupt;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int Fail(int status, const std::string& message)
{
    std::fflush(stdout);
    std::fprintf(stderr, "norva-player: %s\n", message.c_str());
    return status;
}

void Deliver(const ScriptedAppEvent& e, bool& terminated)
{
    if (e.event == AppEvent::Terminate)
        // The run ends after this tick; the application hears it once the last frame is kept.
        terminated = true;
    else if (e.event == AppEvent::DeviceTurn)
        ShellDevice::Current().SetOrientation(e.deviceOrientation);
    else
        ShellApplication::Shared().Deliver(e.event);
}

void SleepSeconds(double seconds)
{
    if (seconds <= 0.0)
        return;
    timespec t{time_t(seconds), long((seconds - double(time_t(seconds))) * 1e9)};
    nanosleep(&t, nullptr);
}

bool WriteMainDisplayPNG(const std::string& path)
{
    MainThreadGraphics graphics;
    DisplayConnection* main = DisplayManager::Exists() ? DisplayManager::Instance().mainDisplay() : nullptr;
    if (main == nullptr || main->surface() == nullptr)
        return false;
    std::vector<uint8_t> rgba;
    NorvaDisplaySurfaceGLES* surface = main->surfaceGLES();
    return ReadSystemSurfaceGLES(surface, rgba) &&
           WriteScreenshotPNG(rgba.data(), int(surface->systemWidth), int(surface->systemHeight), path);
}
}

int main(int argc, char** argv)
{
    PlayerOptions options;
    std::string error;
    if (!ParsePlayerCommandLine(argc, argv, options, error))
    {
        std::fprintf(stderr, "norva-player: %s\n%s", error.c_str(), GetPlayerUsage());
        return 2;
    }
    if (options.help)
    {
        std::fputs(GetPlayerUsage(), stdout);
        return 0;
    }
    // Every later step takes the folder as resolved here.
    std::string dataFolder;
    if (!ResolveDataFolder(options.dataFolder, dataFolder, error))
        return Fail(2, error);

    InstallUncaughtExceptionHandler();
    const char* home = std::getenv("HOME");
    ShellDevice::Current().SetSystemVersion(kShellSystemVersion);
    InitializeAppEnvironment(ShellDevice::Current().systemVersion(), home ? home : "");
    InitGameControllers();
    InstallConsoleHookUnlessFile(stdout);
    CountLogLines();
    EndOnInterrupt();
    InitializeEngineProcess(argc, argv);
    if (!RegisterScriptModules(error))
        return Fail(1, error);
    // The script assemblies load from the data folder's "Managed" folder when the
    // script runtime starts; internal calls come with the engine modules.
    DisableGyroAtStart();
    // Writes to a closed socket or pipe report an error instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    if (!LoadInfoPlist(AppendPathName(dataFolder, "Info.plist"), error))
        return Fail(1, error);
    SetMainBundlePath(dataFolder);

    AppDisplayOverrides overrides;
    overrides.targetIOSGraphics = options.targetIOSGraphics;
    overrides.targetResolution = options.targetResolution;
    overrides.antiAliasing = options.antiAliasing;
    SetAppDisplayOverrides(overrides);
    SetGfxDeviceFront(options.gfxFront);

    const bool windowed =
        options.mode == PlayerOptions::kWindowed || (options.mode == PlayerOptions::kAuto && DesktopWindow::IsDisplayAvailable());
    DesktopWindow window;
    NorvaScreen screen;
    screen.width = float(options.width);
    screen.height = float(options.height);
    if (windowed)
    {
        if (!window.Open("Norva", options.width, options.height))
            return Fail(1, "no window: " + window.Error());
        screen.nativeWindow = window.GetNativeWindow();
    }
    if (!GLESContext::OpenDisplay(windowed ? window.GetNativeDisplay() : nullptr))
        return Fail(1, GLESContext::LastError());

    int status = 0;
    {
        NorvaAppController app(&screen, dataFolder);
        ShellApplication& application = ShellApplication::Shared();
        if (!application.FinishLaunching(LaunchOptions()))
        {
            ShutdownEngine();
            status = Fail(1, app.startError());
        }
        else
        {
            bool terminated = false;
            application.Deliver(AppEvent::BecomeActive);
            const int frames = options.frames >= 0 ? options.frames : windowed ? -1 : 1;
            size_t nextEvent = 0, nextInput = 0;
            // The window's events and --input take the same paths in.
            ShellInput input(app);
            WindowEvents events;
            events.appEvent = [&](AppEvent e) { Deliver(ScriptedAppEvent{0, e}, terminated); };
            events.touch = [&](int finger, int phase, float x, float y) { input.Touch(finger, phase, x, y); };
            events.mouse = [&](int button, int phase, float x, float y) { input.Mouse(button, phase, x, y); };
            events.text = [&](const std::string& utf8) { input.Text(utf8); };
            // Printable keys share their codes with the engine's.
            events.key = [&](int code, bool down) {
                if (code > 0 && code < 128)
                    input.Key(code, down);
            };
            events.resized = [&](int w, int h) {
                if (app.norvaView())
                {
                    app.norvaView()->setBounds(float(w), float(h));
                    app.norvaView()->layoutSubviews();
                }
            };
            for (int tick = 0; !terminated; ++tick)
            {
                if (g_Interrupted)
                    break;
                RunLoop::Main().RunOneTurn();
                while (nextEvent < options.events.size() && options.events[nextEvent].afterTick <= tick && !terminated)
                    Deliver(options.events[nextEvent++], terminated);
                while (nextInput < options.input.size() && options.input[nextInput].afterTick <= tick && !terminated)
                    options.input[nextInput++].Deliver(input);
                if (terminated || (!windowed && frames >= 0 && tick >= frames))
                    break;
                // A windowed run ends as a user would end it: through a quit event.
                if (windowed && frames >= 0 && tick == frames)
                    DesktopWindow::PostQuit();
                if (windowed && !window.PumpEvents(events))
                    break;
                // Headless or not, the display link ticks at the display's rate: loading
                // and other real-time work sees as many frames as on a device.
                if (DisplayLink* link = app.displayLink())
                {
                    if (windowed || !options.unpaced)
                        SleepSeconds(link->SecondsUntilNextFrame());
                    link->Fire();
                }
            }
            if (!options.screenshot.empty() && !WriteMainDisplayPNG(options.screenshot))
                status = Fail(1, "could not write the screenshot '" + options.screenshot + "'");
            const int presented = GetPresentedFrameCount();
            if (DisplayManager::Exists() && DisplayManager::Instance().mainDisplay()->surface())
            {
                const NorvaDisplaySurfaceGLES* s = DisplayManager::Instance().mainDisplay()->surfaceGLES();
                std::printf("norva-player: OpenGL ES %d, screen %ux%u, target %ux%u%s, samples %d%s\n", GetSelectedRenderingAPI(),
                            s->systemWidth, s->systemHeight, s->targetWidth, s->targetHeight,
                            s->targetFramebuffer ? " (scaled)" : "", s->sampleCount, s->msaaFramebuffer ? " (multisampled)" : "");
                std::printf("norva-player: graphics device: %s\n", GetGfxDeviceFrontName());
            }
            if (const RenderManager* cameras = GetRenderManagerPtr())
                std::printf("norva-player: last frame: %d renderers seen by the cameras\n", cameras->GetVisibleRendererCount());
            application.Deliver(AppEvent::Terminate);
            std::printf("norva-player: presented %d frames; %d error and %d warning lines logged\n", presented, ErrorLines(),
                        g_WarningLines);
        }
        ResetRenderingSelection();
    }
    GLESContext::CloseDisplay();
    if (status == 0 && g_Interrupted != 0)
        return 128 + g_Interrupted;
    if (status == 0 && options.strict && ErrorLines() > 0)
        status = Fail(3, "the run logged " + std::to_string(ErrorLines()) + " error lines (--strict)");
    return status;
}
