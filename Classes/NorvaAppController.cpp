// Application controller life cycle.
#include "Classes/NorvaAppController.h"
#include "Platform/Services/SystemServices.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>
#include "Classes/MoviePlayer.h"
#include "Classes/Norva/DisplayManager.h"
#include "Classes/Sensors.h"
#include "Classes/SplashScreen.h"
#include "Classes/UI/KeyboardDelegate.h"
#include "Classes/UI/NorvaView.h"
#include "Classes/UI/ViewController.h"
#include "Platform/App/Device.h"
#include "Platform/App/DisplayLink.h"
#include "Platform/App/NotificationCenter.h"
#include "Platform/App/RunLoop.h"
#include "Runtime/Core/Logging/LogAssert.h"

bool g_iOS42OrLater, g_iOS43OrLater, g_iOS50OrLater, g_iOS60OrLater, g_iOS70OrLater, g_iOS80OrLater, g_iOS81OrLater,
    g_iOS82OrLater;
// Decides whether becoming active resumes a running engine or schedules the first start.
bool g_EngineStarted = false;
// While set, display link ticks are dropped and finished frames are not presented.
bool g_DidResignActive = false;
bool g_AutorotationApplied = false;

namespace
{
NorvaAppController* s_AppController = nullptr;

// Splits at the dots: "8.0.1" gives 8, 0, 1. A part that is not a number counts as 0, and an empty
// text gives an empty list.
std::vector<int> VersionNumbers(const std::string& version)
{
    std::vector<int> numbers;
    std::stringstream parts(version);
    std::string part;
    while (std::getline(parts, part, '.'))
        numbers.push_back(std::atoi(part.c_str()));
    return numbers;
}
}

// Compares part by part as numbers, so "10.0" is at least "8.2" although it sorts earlier as text.
// Missing parts count as 0, which makes "8" equal to "8.0" and the answer true.
bool IsVersionAtLeast(const std::string& version, const std::string& minimum)
{
    const std::vector<int> a = VersionNumbers(version), b = VersionNumbers(minimum);
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i)
    {
        const int x = i < a.size() ? a[i] : 0, y = i < b.size() ? b[i] : 0;
        if (x != y)
            return x > y;
    }
    return true;
}

// Each flag is true for its own version and all later ones: with "8.1", the flags up to 8.1 are
// set and only the 8.2 flag is false. A home directory of "/data" sends the configuration folder
// to "/data/Documents", replacing any earlier value; an empty one leaves the environment as it
// was.
void InitializeAppEnvironment(const std::string& systemVersion, const std::string& homeDirectory)
{
    g_iOS42OrLater = IsVersionAtLeast(systemVersion, "4.2");
    g_iOS43OrLater = IsVersionAtLeast(systemVersion, "4.3");
    g_iOS50OrLater = IsVersionAtLeast(systemVersion, "5.0");
    g_iOS60OrLater = IsVersionAtLeast(systemVersion, "6.0");
    g_iOS70OrLater = IsVersionAtLeast(systemVersion, "7.0");
    g_iOS80OrLater = IsVersionAtLeast(systemVersion, "8.0");
    g_iOS81OrLater = IsVersionAtLeast(systemVersion, "8.1");
    g_iOS82OrLater = IsVersionAtLeast(systemVersion, "8.2");
    if (!homeDirectory.empty())
        setenv("XDG_CONFIG_HOME", (homeDirectory + "/Documents").c_str(), 1);
}

namespace
{
// Answering 1 lets the print go on to standard output as well.
int LogConsoleToSystemLog(LogType, const char* format, va_list args)
{
    WriteSystemLogV(format, args);
    return 1;
}
}

// ftell fails with -1 on a stream without a position, such as a pipe or a terminal, and only then
// is the hook installed. Output redirected to a file keeps going there alone. The newline is
// written in both cases.
bool InstallConsoleHookUnlessFile(FILE* out)
{
    std::fputc('\n', out);
    if (std::ftell(out) >= 0)
        return false;
    SetConsolePrintHook(&LogConsoleToSystemLog);
    return true;
}

// Does not return. Standard output is flushed by hand because abort need not write out buffered
// text.
void ShellAssertionFailed(const char* message, const char* source, int line)
{
    std::fprintf(stderr, "Assertion failure in %s:%d: %s\n", source, line, message);
    std::fflush(stdout);
    std::abort();
}

NorvaAppController* GetAppController() { return s_AppController; }
RenderPluginDelegate* GetRenderDelegate() { return s_AppController ? s_AppController->renderDelegate() : nullptr; }

void PostNotificationFromRootController(const std::string& name)
{
    NotificationCenter::Default().Post(name, s_AppController ? s_AppController->rootViewController() : nullptr);
}

ViewController* GetRootViewController() { return s_AppController ? s_AppController->rootViewController() : nullptr; }
NorvaView* GetNorvaView() { return s_AppController ? s_AppController->norvaView() : nullptr; }

// Answers 1 as long as there is no controller or no view.
int GetContentOrientation()
{
    const NorvaView* view = GetNorvaView();
    return view ? view->contentOrientation() : 1;
}

// The list ends with a null pointer and has static storage, so callers must not free it.
const char* const* GetSystemFontFolders()
{
    static const char* const folders[] = {"/System/Library/Fonts/Cache", "/System/Library/Fonts/AppFonts",
                                          "/System/Library/Fonts/Core", "/System/Library/Fonts/Extra", nullptr};
    return folders;
}

NorvaAppController::NorvaAppController(NorvaScreen* screen, const std::string& dataFolder)
    : m_Screen(screen)
    , m_DataFolder(dataFolder)
{
    // The newest controller becomes the one that the free functions in the shell reach.
    s_AppController = this;
    ShellApplication::Shared().SetDelegate(this);
}

// Views go before their root controller, and the display link before the display manager, so no
// tick can reach displays already destroyed. The two identity tests leave a newer controller
// registered if one has taken over.
NorvaAppController::~NorvaAppController()
{
    KeyboardDelegate::Destroy();
    releaseViewHierarchy();
    _rootController.reset();
    _displayLink.reset();
    if (DisplayManager::Exists())
        DisplayManager::Destroy();
    if (s_AppController == this)
        s_AppController = nullptr;
    if (ShellApplication::Shared().delegate() == this)
        ShellApplication::Shared().SetDelegate(nullptr);
}

bool NorvaAppController::paused() const { return IsEngineInBackground(); }
void NorvaAppController::setPaused(bool paused) { SetEngineBackgroundPaused(paused); }

// Gets everything ready except engine graphics, which wait for startNorva. The order matters:
// renderingAPI aborts unless selectRenderingAPI has succeeded, and the display manager must exist
// before the main display can create its view. If the engine does not start, the result is false
// and m_StartError holds the reason.
bool NorvaAppController::applicationDidFinishLaunching(const LaunchOptions& options)
{
    std::puts("-> applicationDidFinishLaunching()");
    if (!options.localNotification.empty())
        didReceiveLocalNotification(options.localNotification);
    if (!options.remoteNotification.empty())
        didReceiveRemoteNotification(options.remoteNotification);
    if (!ShellDevice::Current().isGeneratingDeviceOrientationNotifications())
        ShellDevice::Current().beginGeneratingDeviceOrientationNotifications();
    if (!StartEngineWithoutGraphics(m_DataFolder, m_StartError))
        return false;
    selectRenderingAPI();
    NorvaRenderingView::InitializeForAPI(renderingAPI());
    DisplayManager::Initialize({m_Screen}, m_Screen);
    _mainDisplay = DisplayManager::Instance().mainDisplay()->createView(true, false);
    _window = _mainDisplay->window();
    createViewHierarchy();
    KeyboardDelegate::Initialize();
    preStartNorva();
    return true;
}

// The first activation puts startNorva off to the next turn of the run loop, so this callback
// returns before the long start work. Later activations lift the pause, if the app had resigned
// before, and give focus back.
void NorvaAppController::applicationDidBecomeActive()
{
    std::puts("-> applicationDidBecomeActive()");
    if (g_EngineStarted)
    {
        if (g_DidResignActive)
            SetEngineBackgroundPaused(false);
        SetEngineFocus(true);
    }
    else
    {
        RunLoop::Main().PerformOnNextTurn([this] { startNorva(); });
    }
    // Cleared last because the branch above still has to read it.
    g_DidResignActive = false;
}

// Focus is taken and the engine paused before one last forced frame, so scripts can react to both
// in that frame. It calls RunOneFrame directly because repaint would run no frame while the engine
// is in the background.
void NorvaAppController::applicationWillResignActive()
{
    std::puts("-> applicationWillResignActive()");
    StopCurrentMovie();
    if (g_EngineStarted)
    {
        SetEngineFocus(false);
        SetEngineBackgroundPaused(true);
        RunOneFrame(true);
    }
    // Set only after the forced frame; earlier, callbackPresent would have kept that frame off the
    // screen.
    g_DidResignActive = true;
}

void NorvaAppController::applicationWillEnterForeground()
{
    std::puts("-> applicationWillEnterForeground()");
    // The view may not exist yet if this arrives before launch has built it.
    if (_norvaView)
        _norvaView->recreateGLESSurfaceIfNeeded();
}

void NorvaAppController::applicationDidEnterBackground() { std::puts("-> applicationDidEnterBackground()"); }
void NorvaAppController::applicationDidReceiveMemoryWarning() { std::puts("WARNING -> applicationDidReceiveMemoryWarning()"); }

void NorvaAppController::applicationWillTerminate()
{
    std::puts("-> applicationWillTerminate()");
    // The surfaces go before the device that holds their engine handles.
    releaseViewHierarchy();
    if (DisplayManager::Exists())
        DisplayManager::Destroy();
    // These pointers refer to objects just torn down, so they are cleared before the engine shuts
    // down.
    _mainDisplay = nullptr;
    _norvaView = nullptr;
    _rootView = nullptr;
    _window = nullptr;
    ShutdownEngine();
    CoreMotionStop();
}

void NorvaAppController::didReceiveLocalNotification(const std::map<std::string, std::string>& notification)
{
    NotificationCenter::Default().Post("kNorvaDidReceiveLocalNotification", this, notification);
}

void NorvaAppController::didReceiveRemoteNotification(const std::map<std::string, std::string>& userInfo)
{
    NotificationCenter::Default().Post("kNorvaDidReceiveRemoteNotification", this, userInfo);
}

void NorvaAppController::didRegisterForRemoteNotificationsWithDeviceToken(const std::string& token)
{
    NotificationCenter::Default().Post("kNorvaDidRegisterForRemoteNotificationsWithDeviceToken", this, {{"deviceToken", token}});
}

void NorvaAppController::didFailToRegisterForRemoteNotificationsWithError(const std::string& error)
{
    NotificationCenter::Default().Post("kNorvaDidFailToRegisterForRemoteNotificationsWithError", this, {{"error", error}});
}

// Only the parts that were given get a key, so an observer can tell a missing value from an empty
// one. The answer is true whether or not anyone observes the notification.
bool NorvaAppController::openURL(const std::string* url, const std::string* sourceApplication, const std::string* annotation)
{
    std::map<std::string, std::string> info;
    if (url)
        info["url"] = *url;
    if (sourceApplication)
        info["sourceApplication"] = *sourceApplication;
    if (annotation)
        info["annotation"] = *annotation;
    NotificationCenter::Default().Post("kNorvaOnOpenURL", this, info);
    return true;
}

// Runs once, on the turn after the first activation; a second call with the engine started aborts.
// A graphics failure ends the process instead of returning.
void NorvaAppController::startNorva()
{
    if (g_EngineStarted)
        ShellAssertionFailed("[NorvaAppController startNorva:] called after Norva has been initialized",
                             "Classes/NorvaAppController", 82);
    std::string error;
    if (!StartEngineGraphics(error))
    {
        // One line on the error stream; the process ends with status 1.
        std::fflush(stdout);
        std::fprintf(stderr, "norva-player: %s\n", error.c_str());
        ShutdownEngine();
        std::exit(1);
    }
    DisplayManager::Instance().updateDisplayListInNorva();
    // The splash's controller shows the orientation the launch ended in.
    ViewController* splash = SplashScreenController::Instance();
    // Without a splash controller the root controller supplies the orientation.
    updateOrientationFromController(splash ? splash : _rootController.get());
    LoadFirstLevel();
    showGameUI();
    // Created only after the first level is loaded and the game view is shown, so no tick can run
    // a frame before there is something to draw.
    createDisplayLink();
    SetEngineFocus(true);
}
