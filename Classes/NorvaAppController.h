// The application controller: turns the shell's life-cycle events into the
// engine's start-up, pause, focus and shut-down, builds the view hierarchy,
// chooses the rendering interface and drives frames from the display link.
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include "Classes/EngineHooks.h"
#include "Platform/App/Application.h"

class DisplayConnection;
class DisplayLink;
class GLESContext;
class MetalCommandQueue;
class NorvaView;
class RenderPluginDelegate;
class ShellWindow;
class View;
class ViewController;
struct NorvaScreen;

// Platform version flags, written once by InitializeAppEnvironment.
extern bool g_iOS42OrLater, g_iOS43OrLater, g_iOS50OrLater, g_iOS60OrLater, g_iOS70OrLater, g_iOS80OrLater, g_iOS81OrLater,
    g_iOS82OrLater;
// Module flags of the controller.
extern bool g_EngineStarted;
extern bool g_DidResignActive;
extern bool g_AutorotationApplied;
extern bool g_RenderingInitialized;
extern bool g_SkipPresent;

// Numeric version comparison ("10.0" is later than "8.2").
bool IsVersionAtLeast(const std::string& version, const std::string& minimum);
// Sets the version flags from a system version and the environment of the process.
void InitializeAppEnvironment(const std::string& systemVersion, const std::string& homeDirectory);
// Writes a line feed to out; when out is then not a file (a pipe or a terminal
// has no position), console prints also go to the system log (standard error
// here). True when the hook was installed.
bool InstallConsoleHookUnlessFile(FILE* out);

// Prints the failed assertion and stops the process.
[[noreturn]] void ShellAssertionFailed(const char* message, const char* source, int line);

class NorvaAppController : public ApplicationDelegate
{
public:
    // screen: the main screen; dataFolder: where the engine starts from. The
    // controller becomes the shared application's delegate.
    NorvaAppController(NorvaScreen* screen, const std::string& dataFolder);
    ~NorvaAppController() override;

    // Life cycle; each prints its line first. Launch answers false when the engine refused to start.
    bool applicationDidFinishLaunching(const LaunchOptions& options) override;
    void applicationDidBecomeActive() override;
    void applicationWillResignActive() override;
    void applicationWillEnterForeground() override;
    void applicationDidEnterBackground() override;
    void applicationDidReceiveMemoryWarning() override;
    void applicationWillTerminate() override;
    int supportedInterfaceOrientationsForWindow() const override { return 30; }
    void didReceiveLocalNotification(const std::map<std::string, std::string>& notification);
    void didReceiveRemoteNotification(const std::map<std::string, std::string>& userInfo);
    void didRegisterForRemoteNotificationsWithDeviceToken(const std::string& token);
    void didFailToRegisterForRemoteNotificationsWithError(const std::string& error);
    bool openURL(const std::string* url, const std::string* sourceApplication, const std::string* annotation);

    void startNorva();
    virtual void preStartNorva() {}
    virtual void shouldAttachRenderDelegate() {}

    // View handling.
    void createViewHierarchy();
    virtual void createViewHierarchyImpl();
    void releaseViewHierarchy();
    NorvaView* initNorvaView();
    virtual NorvaView* initNorvaViewImpl();
    ViewController* createRootViewController();
    ViewController* createAutorotatingNorvaViewController();
    ViewController* createNorvaViewControllerForOrientation(int orientation);
    void transitionToViewController(ViewController* controller);
    void showGameUI();
    void checkOrientationRequest();
    void orientNorva(int orientation);
    void onForcedOrientation(int orientation);
    void updateOrientationFromController(ViewController* controller);

    // Rendering.
    void selectRenderingAPI();
    int renderingAPI() const;
    void createDisplayLink();
    void repaintDisplayLink();
    void repaint();
    void callbackGfxInited();
    void callbackPresent(const NorvaFrameStats& stats);
    void callbackFramerateChange(int framesPerSecond);

    ShellWindow* window() const { return _window; }
    NorvaView* norvaView() const { return _norvaView; }
    View* rootView() const { return _rootView; }
    ViewController* rootViewController() const { return _rootController.get(); }
    DisplayConnection* mainDisplay() const { return _mainDisplay; }
    DisplayLink* displayLink() const { return _displayLink.get(); }
    RenderPluginDelegate* renderDelegate() const { return _renderDelegate; }
    void setRenderDelegate(RenderPluginDelegate* delegate) { _renderDelegate = delegate; }
    bool paused() const;
    void setPaused(bool paused);
    const std::string& startError() const { return m_StartError; }

private:
    NorvaView* _norvaView = nullptr; // owned by the main display connection
    std::unique_ptr<DisplayLink> _displayLink;
    ShellWindow* _window = nullptr;
    View* _rootView = nullptr;
    std::unique_ptr<ViewController> _rootController;
    DisplayConnection* _mainDisplay = nullptr;
    RenderPluginDelegate* _renderDelegate = nullptr;
    NorvaScreen* m_Screen;
    std::string m_DataFolder;
    std::string m_StartError;
};

// The shared application's delegate (the one controller of the process).
NorvaAppController* GetAppController();
RenderPluginDelegate* GetRenderDelegate();
void PostNotificationFromRootController(const std::string& name);
ViewController* GetRootViewController();
NorvaView* GetNorvaView();
// The engine view's content orientation (1 without a view).
int GetContentOrientation();
// Folders the font system looks in; the list ends with null.
const char* const* GetSystemFontFolders();

// One frame tick around the player loop.
void RunOneFrame(bool forcePlayerLoop);
// One frame (unless the player is paused in the background) whose present is
// skipped; it returns once the frame's graphics work is done, so that behind the
// threaded client the render worker skips that present too.
void RunOneFrameWithoutPresent();
void NotifyGfxInited();
void NotifyPresent(const NorvaFrameStats& stats);
void NotifyFramerateChange(int framesPerSecond);
// Rendering size of the main display; makes the main context current.
void InitializeMainDisplayRendering(int& width, int& height);
int GetSelectedRenderingAPI();
GLESContext* GetMainEAGLContext();
// The queue of the main display's Metal surface (null without one).
MetalCommandQueue* GetMainCommandQueue();
// Forgets the selected interface and the main context (tests and process end).
void ResetRenderingSelection();
