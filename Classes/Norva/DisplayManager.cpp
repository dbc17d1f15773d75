// Display manager and display connections.
#include "Classes/Norva/DisplayManager.h"

#include <algorithm>
#include <cmath>
#include "Classes/EngineHooks.h"
#include "Classes/NorvaAppController.h"
#include "Classes/ScriptCallbacks.h"
#include "Classes/Norva/GlesHelper.h"
#include "Classes/Norva/MetalHelper.h"
#include "Classes/UI/NorvaView.h"
#include "Platform/GLES/GLESContext.h"
#include "Platform/App/NotificationCenter.h"
#include "Runtime/GraphicsDevices/metal/DisplayBuffersMTL.h"

namespace
{
// Maps screens to display connections and carries each one from a bare screen to a presented
// surface, on Metal or OpenGL ES. A connection starts with only its screen; createView adds the
// window and view, initRendering the surface record, and recreateSurface the buffers, in that
// order, because the record takes its layer from the view. The free functions at the end do this
// on demand through EnsureDisplayReady. In a frame the manager runs prepareRendering,
// teardownRendering and present over the connections that have a surface, with extra steps for the
// main display. Resolution requests wait in the connection until its next present.
DisplayManager* s_Instance = nullptr;

// Brings a connection to the point where its sizes and buffers can be read, and returns early when
// that was done before. A Metal surface counts as ready once it has a layer, an OpenGL ES one once
// it has a system framebuffer.
void EnsureDisplayReady(DisplayConnection* connection)
{
    if (connection->view() == nullptr)
        connection->createView(true);
    NorvaDisplaySurfaceBase* surface = connection->surface();
    if (surface && surface->api == apiMetal && static_cast<NorvaDisplaySurfaceMTL*>(surface)->layer)
        return;
    if (surface && surface->api != apiMetal && static_cast<NorvaDisplaySurfaceGLES*>(surface)->systemFramebuffer)
        return;
    const AppDisplaySettings& settings = GetAppDisplaySettings();
    // No multisampling, the screen's own size (-1 by -1) and no video cache; only the colour and
    // depth bits come from the app's settings.
    RenderingSurfaceParams params{0, -1, -1, settings.use32BitDisplayBuffer, settings.use24BitDepthBuffer, false};
    connection->recreateSurface(params);
    if (connection->surface() && connection->surface()->api == apiMetal)
    {
        // The display readied in mid-frame gets its drawable for this frame.
        StartFrameRenderingMTL(connection->surfaceMTL());
        return;
    }
    // Ends with the main display's context current, whatever context the surface creation left
    // behind.
    if (DisplayConnection* main = DisplayManager::Instance().mainDisplay())
        if (main->surface())
            MakeContextCurrentGLES(main->surfaceGLES()->context);
}
}

// The size is kept in pixels: a screen 375 wide with a scale of 2 gives 750. The surface stays
// null until initRendering, and a requested size of -1 stands for the screen's size.
DisplayConnection::DisplayConnection(NorvaScreen* screen)
    : _needRecreateSurface(false)
    , _requestedWidth(-1.0f)
    , _requestedHeight(-1.0f)
    , _screen(screen)
    , _screenWidth(screen->width * GetScreenScale(*screen))
    , _screenHeight(screen->height * GetScreenScale(*screen))
    , _surface(nullptr)
{
}

// Takes the surface down by its api, because the record has to be deleted as the type it was
// created with; the base has no virtual destructor. The window and view are members and go after
// this body, so the layer's owner is still there while the buffers are destroyed.
DisplayConnection::~DisplayConnection()
{
    if (_surface && _surface->api == apiMetal)
    {
        NorvaDisplaySurfaceMTL* s = surfaceMTL();
        DestroySystemSurfaceMTL(s);
        DestroyTargetSurfaceMTL(s);
        DestroyDepthSurfaceMTL(s);
        DestroyEngineBuffersMTL(s);
        // These references are let go before the record itself; the layer and device pointers are
        // only cleared, as the record does not own them.
        s->drawable = nullptr;
        s->commandQueue = nullptr;
        s->layer = nullptr;
        s->device = nullptr;
        delete s;
    }
    else if (_surface)
    {
        NorvaDisplaySurfaceGLES* s = surfaceGLES();
        // The buffers are destroyed first, while the context they belong to still exists.
        DestroySystemSurfaceGLES(s);
        DestroyTargetSurfaceGLES(s);
        DestroyDepthSurfaceGLES(s);
        DestroyEngineBuffersGLES(s);
        delete s->context;
        s->context = nullptr;
        s->layer = nullptr;
        delete s;
    }
    _surface = nullptr;
}

// Only the first call has an effect: once there is a view, later calls return at once and their
// flags are ignored. The main display gets its view from the app controller, another one a
// rendering view or a plain view depending on useForRendering.
DisplayConnection* DisplayConnection::createView(bool useForRendering, bool showRightAway)
{
    if (_view)
        return this;
    _window.reset(new ShellWindow(_screen));
    // A connection also counts as main while no main display is set or no manager exists, so a
    // view made that early still comes from the app controller.
    const bool isMain = DisplayManager::Exists() ? DisplayManager::Instance().mainDisplay() == this ||
                                                       DisplayManager::Instance().mainDisplay() == nullptr
                                                 : true;
    if (isMain && GetAppController())
    {
        NorvaView* view = GetAppController()->initNorvaView();
        if (view == nullptr)
            ShellAssertionFailed("You MUST use NorvaView subclass as norva view", "Classes/Norva/DisplayManager", __LINE__);
        // The connection owns the view from here on, though the app controller made it.
        _view.reset(view);
    }
    else if (useForRendering)
        _view.reset(new NorvaRenderingView(_screen->width, _screen->height, _screen->nativeWindow));
    else
        _view.reset(new View(_screen->width, _screen->height));
    _view->setContentScaleFactor(GetScreenScale(*_screen));
    // The constructor measured the screen; now that there is a view, its size counts, and its
    // layer is sized to match.
    updateScreenSize();
    if (showRightAway)
    {
        // The window gets a plain pointer; _view stays the owner.
        _window->addSubview(_view.get());
        _window->makeKeyAndVisible();
    }
    return this;
}

void DisplayConnection::shouldShowWindow(bool show)
{
    if (!_window)
        return;
    _window->setHidden(!show);
    // A hidden window is also taken off its screen, and put back on it when shown again.
    _window->setScreen(show ? _screen : nullptr);
}

// Measures the view if there is one, else the screen, and multiplies by the screen's scale.
// recreateSurface calls this first, so that it compares and builds with the current size.
void DisplayConnection::updateScreenSize()
{
    const float scale = GetScreenScale(*_screen);
    _screenWidth = (_view ? _view->width() : _screen->width) * scale;
    _screenHeight = (_view ? _view->height() : _screen->height) * scale;
    // The layer's drawable follows its view.
    if (GLESLayer* layer = _view ? _view->layer() : nullptr)
        layer->SetDrawableSize(int(_screenWidth), int(_screenHeight));
    if (MetalLayer* layer = _view ? _view->metalLayer() : nullptr)
        layer->setDrawableSize(unsigned(_screenWidth), unsigned(_screenHeight));
}

// Creates the surface record without any buffers; those come from recreateSurface. The layer is
// read from the view once, here, and a second call does nothing, so createView has to come first:
// a record made without a view keeps a null layer, and recreateSurface then builds nothing.
void DisplayConnection::initRendering()
{
    if (_surface)
        return;
    if (GetSelectedRenderingAPI() == apiMetal)
    {
        // The empty parentheses zero the sizes and flags, so the first recreateSurface sees a
        // changed size and builds everything.
        NorvaDisplaySurfaceMTL* surface = new NorvaDisplaySurfaceMTL();
        surface->layer = _view ? _view->metalLayer() : nullptr;
        surface->device = GetMetalDevice();
        if (surface->device)
            surface->commandQueue = MetalRef<MetalCommandQueue>::Adopt(surface->device->newCommandQueue());
        surface->api = apiMetal;
        _surface = surface;
        return;
    }
    NorvaDisplaySurfaceGLES* surface = new NorvaDisplaySurfaceGLES();
    surface->layer = _view ? _view->layer() : nullptr;
    GLESContext* main = GetMainEAGLContext();
    // Shares with the main context when there is one.
    surface->context = main ? CreateSharedContextGLES(main) : CreateSharedContextGLES(nullptr);
    surface->api = GetSelectedRenderingAPI();
    _surface = surface;
}

// Passes a missing surface through as null and reports only a Metal one, so a caller has to check
// for null itself.
NorvaDisplaySurfaceGLES* DisplayConnection::surfaceGLES() const
{
    if (_surface && _surface->api == apiMetal)
        ShellAssertionFailed("_surface->api != apiMetal", "Classes/Norva/DisplayManager", __LINE__);
    return static_cast<NorvaDisplaySurfaceGLES*>(_surface);
}

// Stricter than surfaceGLES: a missing surface is reported as well as one of the wrong api.
NorvaDisplaySurfaceMTL* DisplayConnection::surfaceMTL() const
{
    if (_surface == nullptr || _surface->api != apiMetal)
        ShellAssertionFailed("_surface->api == apiMetal", "Classes/Norva/DisplayManager", __LINE__);
    return static_cast<NorvaDisplaySurfaceMTL*>(_surface);
}

// Compares the wished surface with the stored one, stores the new values, then rebuilds only what
// differs. The record itself stays the same object, so pointers to it remain valid across the
// call.
void DisplayConnection::recreateSurface(const RenderingSurfaceParams& p)
{
    initRendering();
    updateScreenSize();
    NorvaDisplaySurfaceBase* s = _surface;
    const bool metal = s->api == apiMetal;
    // Without a layer, or a context on OpenGL ES, nothing can be built; the record is left
    // unchanged, so the next call still sees the difference.
    if (metal ? static_cast<NorvaDisplaySurfaceMTL*>(s)->layer == nullptr
              : static_cast<NorvaDisplaySurfaceGLES*>(s)->context == nullptr ||
                    static_cast<NorvaDisplaySurfaceGLES*>(s)->layer == nullptr)
        return;
    // These comparisons need the old values and so must come before the record is overwritten
    // below.
    const bool systemChanged = _screenWidth != float(s->systemWidth) || _screenHeight != float(s->systemHeight);
    // Without multisampling support the stored count is 0 whatever was asked, so a request for 4
    // does not force a rebuild on each call.
    const bool samplesChanged = g_AntiAliasingSupported && s->sampleCount != p.sampleCount;
    // A width or height of 1 or more is compared with the target, anything less with the system
    // size. On a 750 by 1334 screen drawn at full size, a request for 375 by 667 differs from the
    // target and rebuilds; a later -1 by -1 rebuilds again, as the target 375 is no longer the
    // system's 750. Repeating the same request changes nothing.
    const bool rebuildBoth = (p.renderWidth >= 1 && unsigned(p.renderWidth) != s->targetWidth) ||
                             (p.renderHeight >= 1 && unsigned(p.renderHeight) != s->targetHeight) ||
                             (p.renderWidth <= 0 && s->targetWidth != s->systemWidth) || (p.renderHeight >= 1 && systemChanged) ||
                             (p.renderHeight <= 0 && (s->targetHeight != s->systemHeight || systemChanged));
    // Switching the video cache touches only the colour target and switching the depth bits only
    // the depth buffer; a new size or sample count rebuilds both, as they have to match.
    const bool rebuildColor = rebuildBoth || int(p.useVideoCache) != s->useVideoCache || samplesChanged;
    const bool rebuildDepth = rebuildBoth || int(p.depth24Bit) != s->depth24Bit || samplesChanged;

    s->useVideoCache = p.useVideoCache;
    s->color32Bit = p.color32Bit;
    s->depth24Bit = p.depth24Bit;
    s->systemWidth = unsigned(_screenWidth);
    s->systemHeight = unsigned(_screenHeight);
    s->targetWidth = p.renderWidth >= 1 ? unsigned(p.renderWidth) : s->systemWidth;
    s->targetHeight = p.renderHeight >= 1 ? unsigned(p.renderHeight) : s->systemHeight;
    s->sampleCount = g_AntiAliasingSupported ? p.sampleCount : 0;
    // Only the main display's target size is passed on as the rendering size.
    if (DisplayManager::Exists() && DisplayManager::Instance().mainDisplay() == this)
        SetRenderingSize(s->targetWidth, s->targetHeight);

    if (metal)
    {
        NorvaDisplaySurfaceMTL* m = surfaceMTL();
        // The system surface depends on the screen alone, so a new rendering resolution leaves it
        // in place.
        const bool createSystem = systemChanged || !m->systemColorTexture;
        if (createSystem)
            CreateSystemSurfaceMTL(m);
        if (rebuildColor)
            CreateTargetSurfaceMTL(m);
        if (rebuildDepth || !m->depthTexture)
            CreateDepthSurfaceMTL(m);
        // Rebuilt after depth alone too, so the depth handle never names a dropped texture.
        if (createSystem || rebuildColor || rebuildDepth)
            CreateEngineBuffersMTL(m);
        return;
    }
    NorvaDisplaySurfaceGLES* g = surfaceGLES();
    const bool createSystem = systemChanged || g->systemFramebuffer == 0;
    if (createSystem)
        CreateSystemSurfaceGLES(g);
    if (rebuildColor)
        CreateTargetSurfaceGLES(g);
    // A system surface rebuilt alone also drops a depth buffer that hung on it.
    if (rebuildDepth || g->depthRenderbuffer == 0)
        CreateDepthSurfaceGLES(g);
    // Rebuilt after depth alone too, so the depth handle never names a deleted buffer.
    if (createSystem || rebuildColor || rebuildDepth)
        CreateEngineBuffersGLES(g);
}

// Only notes the wish; present carries it out. A second request before that replaces the first.
void DisplayConnection::requestRenderingResolution(float width, float height)
{
    _requestedWidth = width;
    _requestedHeight = height;
    _needRecreateSurface = true;
}

// Needs a surface, which the manager ensures by visiting only connections that have one. A pending
// resolution is applied after the frame has been shown, so the frame just drawn keeps its buffers
// until then.
void DisplayConnection::present()
{
    NorvaDisplaySurfaceBase* s = _surface;
    if (s->api == apiMetal)
    {
        PreparePresentMTL(surfaceMTL());
        PresentMTL(surfaceMTL());
    }
    else
    {
        PreparePresentGLES(surfaceGLES());
        PresentGLES(surfaceGLES());
    }
    if (_needRecreateSurface)
    {
        // Apart from the size, the new surface takes over the settings of the current one; the
        // video cache stays on if a texture cache exists.
        RenderingSurfaceParams params{s->sampleCount,     int(_requestedWidth), int(_requestedHeight),
                                      s->color32Bit != 0, s->depth24Bit != 0,   s->videoTextureCache != nullptr};
        recreateSurface(params);
        _needRecreateSurface = false;
        // Puts the real size in place of the wish: after a request of -1 on a screen 750 wide, the
        // requested width reads 750.
        _requestedWidth = float(s->targetWidth);
        _requestedHeight = float(s->targetHeight);
    }
}

void DisplayManager::Initialize(const std::vector<NorvaScreen*>& screens, NorvaScreen* mainScreen)
{
    if (s_Instance)
        ShellAssertionFailed("[DisplayManager Initialize] called after creating handler", "Classes/Norva/DisplayManager",
                             __LINE__);
    s_Instance = new DisplayManager(screens, mainScreen);
}

DisplayManager& DisplayManager::Instance()
{
    if (s_Instance == nullptr)
        ShellAssertionFailed("DisplayManager used before Initialize", "Classes/Norva/DisplayManager", __LINE__);
    return *s_Instance;
}

bool DisplayManager::Exists() { return s_Instance != nullptr; }

void DisplayManager::Destroy()
{
    // The pointer is cleared only after the delete, so Exists() still answers true while the
    // connections are being destroyed.
    delete s_Instance;
    s_Instance = nullptr;
}

DisplayManager::DisplayManager(const std::vector<NorvaScreen*>& screens, NorvaScreen* mainScreen)
    : _mainDisplay(nullptr)
{
    // Set here, ahead of the return to Initialize, so code reached from the rest of the
    // constructor already finds the instance.
    s_Instance = this;
    // Screens come and go with the platform's notifications; the object is the screen.
    NotificationCenter::Default().AddObserver(
        "UIScreenDidConnectNotification", nullptr,
        [this](const Notification& n) {
            if (n.object)
                screenDidConnect(static_cast<NorvaScreen*>(const_cast<void*>(n.object)));
        },
        this);
    NotificationCenter::Default().AddObserver(
        "UIScreenDidDisconnectNotification", nullptr,
        [this](const Notification& n) {
            if (n.object)
                screenDidDisconnect(static_cast<NorvaScreen*>(const_cast<void*>(n.object)));
        },
        this);
    for (NorvaScreen* screen : screens)
        registerScreen(screen);
    // With no screens listed, the main screen alone is registered.
    if (_displayConnection.empty())
        registerScreen(mainScreen);
    // Stays null when the given list has entries but the main screen is not one of them.
    _mainDisplay = display(mainScreen);
}

DisplayManager::~DisplayManager() { NotificationCenter::Default().RemoveObserversOf(this); }

void DisplayManager::registerScreen(NorvaScreen* screen)
{
    for (auto& entry : _displayConnection)
    {
        // A screen already listed keeps its place, so the order of the list does not change and a
        // screen never appears twice.
        if (entry.first == screen)
        {
            entry.second.reset(new DisplayConnection(screen));
            return;
        }
    }
    _displayConnection.emplace_back(screen, std::make_unique<DisplayConnection>(screen));
}

DisplayConnection* DisplayManager::display(NorvaScreen* screen) const
{
    for (const auto& entry : _displayConnection)
        if (entry.first == screen)
            return entry.second.get();
    return nullptr;
}

// Starts the frame on the Metal displays first and then prepares the main display, whichever api
// it uses. Connections without a surface are passed over.
void DisplayManager::prepareRendering()
{
    // OpenGL ES needs no per-display frame start.
    enumerateDisplaysWithBlock([](DisplayConnection* connection) {
        if (connection->surface()->api == apiMetal)
            StartFrameRenderingMTL(connection->surfaceMTL());
    });
    if (_mainDisplay && _mainDisplay->surface())
    {
        if (_mainDisplay->surface()->api == apiMetal)
            PrepareMainDisplayMTL(_mainDisplay->surfaceMTL());
        else
            PrepareMainDisplayGLES(_mainDisplay->surfaceGLES());
    }
}

// Closes the frames that prepareRendering started, then the main display's own; on OpenGL ES there
// is nothing to do.
void DisplayManager::teardownRendering()
{
    enumerateDisplaysWithBlock([](DisplayConnection* connection) {
        if (connection->surface()->api == apiMetal)
            EndFrameRenderingMTL(connection->surfaceMTL());
    });
    if (_mainDisplay && _mainDisplay->surface() && _mainDisplay->surface()->api == apiMetal)
        TeardownMainDisplayMTL(_mainDisplay->surfaceMTL());
}

void DisplayManager::present()
{
    enumerateDisplaysWithBlock([](DisplayConnection* connection) { connection->present(); });
}

void DisplayManager::updateDisplayListInNorva() { UpdateDisplayList(); }

std::vector<NorvaScreen*> DisplayManager::availableScreens() const
{
    std::vector<NorvaScreen*> screens;
    for (const auto& entry : _displayConnection)
        screens.push_back(entry.first);
    return screens;
}

// Only a bare connection is made here. Its view and surface come when the display's size or
// buffers are first asked for, or a resolution is set.
void DisplayManager::screenDidConnect(NorvaScreen* screen)
{
    registerScreen(screen);
    updateDisplayListInNorva();
}

void DisplayManager::screenDidDisconnect(NorvaScreen* screen)
{
    auto it =
        std::find_if(_displayConnection.begin(), _displayConnection.end(), [&](const auto& e) { return e.first == screen; });
    if (it == _displayConnection.end())
        return;
    // Cleared before the erase, which deletes the connection it points to; code using
    // mainDisplay() has to expect null from then on.
    if (it->second.get() == _mainDisplay)
        _mainDisplay = nullptr;
    // The frame is finished while the display's buffers still exist, because erasing the
    // connection destroys them.
    if (IsEngineGraphicsStarted())
        FinishGraphicsFrame();
    _displayConnection.erase(it);
    // After the erase, so the update sees the list without the lost screen.
    updateDisplayListInNorva();
}

int GetDisplayCount() { return DisplayManager::Instance().displayCount(); }
bool IsDisplayAvailable(NorvaScreen* screen) { return DisplayManager::Instance().displayAvailable(screen); }

// Asking for the size can create the display's view and surface. The result is the system size in
// pixels, not the rendering resolution, and 0 by 0 for an unknown screen.
void GetDisplaySize(NorvaScreen* screen, int& width, int& height)
{
    width = height = 0;
    DisplayConnection* connection = DisplayManager::Instance().display(screen);
    if (connection == nullptr)
        return;
    EnsureDisplayReady(connection);
    if (connection->surface())
    {
        width = int(connection->surface()->systemWidth);
        height = int(connection->surface()->systemHeight);
    }
}

// Either output may be null when it is not wanted. For an unknown screen neither is written, so a
// caller should set them beforehand.
void GetDisplayBuffers(NorvaScreen* screen, RenderSurfaceHandle* color, RenderSurfaceHandle* depth)
{
    DisplayConnection* connection = DisplayManager::Instance().display(screen);
    if (connection == nullptr)
        return;
    EnsureDisplayReady(connection);
    if (color)
        *color = connection->surface() ? connection->surface()->engineColorBuffer : nullptr;
    if (depth)
        *depth = connection->surface() ? connection->surface()->engineDepthBuffer : nullptr;
}

void SetDisplayRenderingResolution(NorvaScreen* screen, int width, int height)
{
    DisplayConnection* connection = DisplayManager::Instance().display(screen);
    if (connection == nullptr)
        return;
    EnsureDisplayReady(connection);
    // The main display's resolution goes through the engine-wide request; another display keeps
    // its own and applies it after its next present.
    if (connection == DisplayManager::Instance().mainDisplay())
        RequestResolution(width, height);
    else
        connection->requestRenderingResolution(float(width), float(height));
}
