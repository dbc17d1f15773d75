// The shell's screen: what the view last reported of its surface, the size the
// engine renders at, the size scripts asked for and the orientation, behind the
// engine's screen manager. Main thread only.
#pragma once

#include "Runtime/Graphics/ScreenManager.h"

struct ScreenState
{
    int systemWidth = 0; // the display surface, as the view last reported it
    int systemHeight = 0;
    int renderingWidth = 0; // what scripts read as the screen size
    int renderingHeight = 0;
    int requestedWidth = 0; // asked for by scripts or the shell; 0 or less is none
    int requestedHeight = 0;
    int orientation = 0;          // 1 portrait, 2 upside down, 3 landscape left, 4 landscape right
    int requestedOrientation = 0; // the same, or 5 for automatic rotation
};
ScreenState& GetScreenState();
void ResetScreenState();

// The view's report of its surface: the orientation is corrected by the
// surface's aspect, a requested size turned to match it, and the rendering size
// becomes the requested one, else the surface's.
void SetSystemResolutionAndOrientation(int width, int height, int orientation);

class ScreenManagerIPhone : public ScreenManager
{
public:
    // Stores the request; a size with both sides above 0 is also recorded as the
    // requested rendering size, turned to the requested orientation (the current
    // one under automatic rotation). It is rendered from the next surface report.
    void RequestResolution(int width, int height, int fullscreen, int refreshRate) override;
    ScreenResolution GetCurrentResolution() const override;
    // 15 while the system idle timer runs, -1 while it is disabled.
    int GetScreenTimeout() const override;
    // -1 disables the idle timer, any other value enables it.
    void SetScreenTimeout(int timeout) override;
    int GetWidth() const override { return GetScreenState().renderingWidth; }
    int GetHeight() const override { return GetScreenState().renderingHeight; }
    float GetDPI() const override;
    // Also turns a recorded requested size between portrait and landscape.
    void SetRequestedOrientation(int orientation) override;
    int GetScreenOrientation() const override { return GetScreenState().orientation; }
    // The view decides the orientation; this only says so.
    void SetScreenOrientation(int orientation) override;

protected:
    void OnAllowedOrientationsChanged() override;
};
