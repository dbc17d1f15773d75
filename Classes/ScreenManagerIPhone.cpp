// The shell's screen state and its screen manager.
#include "Classes/ScreenManagerIPhone.h"

#include <utility>
#include "Classes/DeviceSettings.h"
#include "Classes/UI/ViewController.h"
#include "Platform/App/Application.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
// Keeps one shared record of the system, requested and rendering sizes and makes their aspect
// agree with the orientation. Scripts' requests are stored first; the rendering size is worked out
// from them when SetSystemResolutionAndOrientation runs. Orientations 1 and 2 are portrait, 3 and
// 4 landscape, and 5 is automatic rotation.
ScreenState s_State;

bool IsPortrait(int orientation) { return orientation == 1 || orientation == 2; }
bool IsLandscape(int orientation) { return orientation == 3 || orientation == 4; }

// Does a width x height size disagree with the orientation's aspect?
bool DisagreesWith(int orientation, int width, int height)
{
    // A square size suits both aspects, and an orientation outside 1 to 4 never disagrees.
    return (IsPortrait(orientation) && height < width) || (IsLandscape(orientation) && width < height);
}

// Turns the requested size to the orientation when both sides are set.
void TurnRequestedSizeTo(int orientation)
{
    ScreenState& s = s_State;
    if (s.requestedWidth > 0 && s.requestedHeight > 0 && DisagreesWith(orientation, s.requestedWidth, s.requestedHeight))
        std::swap(s.requestedWidth, s.requestedHeight);
}
}

ScreenState& GetScreenState() { return s_State; }
// Assigns in place, so references from GetScreenState stay valid.
void ResetScreenState() { s_State = ScreenState(); }

void SetSystemResolutionAndOrientation(int width, int height, int orientation)
{
    ScreenState& s = s_State;
    s.systemWidth = width;
    s.systemHeight = height;
    // The size wins over the orientation: 960x640 with orientation 1 becomes 3, and 640x960 with 3
    // becomes 2.
    if (IsPortrait(orientation) && height < width)
        orientation = orientation == 1 ? 3 : 4;
    else if (IsLandscape(orientation) && width < height)
        orientation = orientation == 3 ? 2 : 1;
    s.orientation = orientation;
    // Must follow the correction above and precede the rendering size, which reads the turned
    // request. A request of 640x960 in orientation 3 renders at 960x640.
    TurnRequestedSizeTo(orientation);
    // Each side falls back to the system's on its own when its request is zero or negative.
    s.renderingWidth = s.requestedWidth > 0 ? s.requestedWidth : s.systemWidth;
    s.renderingHeight = s.requestedHeight > 0 ? s.requestedHeight : s.systemHeight;
}

void ScreenManagerIPhone::RequestResolution(int width, int height, int fullscreen, int refreshRate)
{
    ScreenManager::RequestResolution(width, height, fullscreen, refreshRate);
    ScreenState& s = s_State;
    s.requestedWidth = width;
    s.requestedHeight = height;
    // Such a request is still stored, and makes the side concerned follow the system size.
    if (width <= 0 || height <= 0)
        return;
    // Automatic rotation names no aspect, so the current orientation is used.
    const int orientation = s.requestedOrientation == 5 ? s.orientation : s.requestedOrientation;
    if (DisagreesWith(orientation, width, height))
        std::swap(s.requestedWidth, s.requestedHeight);
}

// The base reads the size through GetWidth and GetHeight: the rendering size.
ScreenResolution ScreenManagerIPhone::GetCurrentResolution() const
{
    ScreenResolution r = ScreenManager::GetCurrentResolution();
    r.refreshRate = 60;
    return r;
}

// Just two states exist: after SetScreenTimeout(30) this returns 15, and only -1 keeps the screen
// awake.
int ScreenManagerIPhone::GetScreenTimeout() const { return ShellApplication::Shared().idleTimerDisabled() ? -1 : 15; }

void ScreenManagerIPhone::SetScreenTimeout(int timeout) { ShellApplication::Shared().setIdleTimerDisabled(timeout == -1); }

float ScreenManagerIPhone::GetDPI() const { return GetDeviceDPI(); }

void ScreenManagerIPhone::SetRequestedOrientation(int orientation)
{
    ScreenManager::SetRequestedOrientation(orientation);
    s_State.requestedOrientation = orientation;
    // Automatic rotation keeps the size as it is.
    if (orientation != 5)
        TurnRequestedSizeTo(orientation);
}

// Changes no state; orientation requests go through SetRequestedOrientation.
void ScreenManagerIPhone::SetScreenOrientation(int) { PrintConsole("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n"); }

void ScreenManagerIPhone::OnAllowedOrientationsChanged() { AttemptRotationToDeviceOrientation(); }
