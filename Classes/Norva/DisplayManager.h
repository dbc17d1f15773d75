// Displays: one connection (window, view, rendering surface) per screen, kept
// by the display manager, which drives the per-frame prepare, present and
// tear-down steps over all of them.
#pragma once

#include <memory>
#include <vector>
#include "Classes/Norva/DisplaySurface.h"
#include "Classes/UI/View.h"

class DisplayConnection
{
public:
    explicit DisplayConnection(NorvaScreen* screen);
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    DisplayConnection* createView(bool useForRendering) { return createView(useForRendering, true); }
    DisplayConnection* createView(bool useForRendering, bool showRightAway);
    void shouldShowWindow(bool show);
    void updateScreenSize();
    void initRendering();
    void recreateSurface(const RenderingSurfaceParams& params);
    void requestRenderingResolution(float width, float height);
    void present();

    NorvaScreen* screen() const { return _screen; }
    ShellWindow* window() const { return _window.get(); }
    View* view() const { return _view.get(); }
    float screenWidth() const { return _screenWidth; }
    float screenHeight() const { return _screenHeight; }
    NorvaDisplaySurfaceBase* surface() const { return _surface; }
    NorvaDisplaySurfaceGLES* surfaceGLES() const;
    NorvaDisplaySurfaceMTL* surfaceMTL() const;
    bool needRecreateSurface() const { return _needRecreateSurface; }
    void requestedRenderingSize(float& width, float& height) const
    {
        width = _requestedWidth;
        height = _requestedHeight;
    }

private:
    bool _needRecreateSurface;
    float _requestedWidth, _requestedHeight;
    NorvaScreen* _screen;
    std::unique_ptr<ShellWindow> _window;
    std::unique_ptr<View> _view;
    float _screenWidth, _screenHeight;
    NorvaDisplaySurfaceBase* _surface;
};

// While it exists the manager follows "UIScreenDidConnectNotification" and
// "UIScreenDidDisconnectNotification" (object: the screen).
class DisplayManager
{
public:
    // Creates the singleton over the screens (the main one first); asserts when it exists.
    static void Initialize(const std::vector<NorvaScreen*>& screens, NorvaScreen* mainScreen);
    static DisplayManager& Instance();
    static bool Exists();
    // Destroys the singleton and its connections (process end and tests).
    static void Destroy();

    void registerScreen(NorvaScreen* screen);
    int displayCount() const { return int(_displayConnection.size()); }
    DisplayConnection* mainDisplay() const { return _mainDisplay; }
    DisplayConnection* display(NorvaScreen* screen) const;
    bool displayAvailable(NorvaScreen* screen) const { return display(screen) != nullptr; }
    // The screens with a display connection, the main one first.
    std::vector<NorvaScreen*> availableScreens() const;
    template<class F>
    void enumerateDisplaysWithBlock(F block)
    {
        for (auto& entry : _displayConnection)
            if (entry.second->surface())
                block(entry.second.get());
    }
    void prepareRendering();
    void teardownRendering();
    void present();
    void updateDisplayListInNorva();
    void screenDidConnect(NorvaScreen* screen);
    void screenDidDisconnect(NorvaScreen* screen);

private:
    DisplayManager(const std::vector<NorvaScreen*>& screens, NorvaScreen* mainScreen);
    ~DisplayManager();
    std::vector<std::pair<NorvaScreen*, std::unique_ptr<DisplayConnection>>> _displayConnection;
    DisplayConnection* _mainDisplay;
};

int GetDisplayCount();
bool IsDisplayAvailable(NorvaScreen* screen);
void GetDisplaySize(NorvaScreen* screen, int& width, int& height);
void GetDisplayBuffers(NorvaScreen* screen, RenderSurfaceHandle* color, RenderSurfaceHandle* depth);
void SetDisplayRenderingResolution(NorvaScreen* screen, int width, int height);
