// Internal calls of the managed Screen: size and resolution requests,
// full-screen state, orientation and auto-rotation, cursor and sleep timeout,
// answered by the screen manager (the shell's subclass where it has one).
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"

namespace
{
// Forwards the managed Screen's calls to the one screen manager, which this helper fetches anew on
// each use, so no binding keeps a pointer of its own. Little is decided here: a full-screen
// request that changes nothing is dropped, orientation flags are tested one bit at a time, and the
// cursor calls never reach the manager. The table near the end pairs managed method names with
// these functions, and the module description carries that table to the registration macro, so a
// new binding needs both a function and a table entry.
ScreenManager& Screen() { return GetScreenManager(); }

int Screen_get_width() { return Screen().GetWidth(); }
int Screen_get_height() { return Screen().GetHeight(); }
float Screen_get_dpi() { return Screen().GetDPI(); }

// The screen manager lists no resolutions on this platform.
ScriptingArrayPtr Screen_get_resolutions()
{
    // A length of 0 gives scripts an empty array, so a loop over the resolutions runs zero times.
    // The element size has to be that of the managed Resolution.
    return CreateScriptingArray(GetScriptingManager().GetCommonClasses().resolution, sizeof(ScreenResolution), 0);
}

// The managed Resolution is laid out as ScreenResolution (checked on load).
void Screen_INTERNAL_get_currentResolution(ScreenResolution* out)
{
    // Width and height come from the same calls as get_width and get_height, so the three agree.
    // The refresh rate is a constant 60 and is not asked of the display.
    out->width = Screen().GetWidth();
    out->height = Screen().GetHeight();
    out->refreshRate = 60;
}

void Screen_SetResolution(int width, int height, bool fullscreen, int preferredRefreshRate)
{
    // Full screen travels as 1 or 0: a script's (1280, 720, true, 60) becomes
    // RequestResolution(1280, 720, 1, 60). The sizes are not checked here.
    Screen().RequestResolution(width, height, fullscreen ? 1 : 0, preferredRefreshRate);
}

bool Screen_get_fullScreen() { return Screen().GetIsFullscreen(); }
void Screen_set_fullScreen(bool fullscreen)
{
    // Setting the state the screen already has makes no request; only a real change is left
    // pending with the manager.
    if (fullscreen != Screen().GetIsFullscreen())
        Screen().SetPendingFullscreen(fullscreen ? 1 : 0);
}

int Screen_get_orientation() { return Screen().GetScreenOrientation(); }
void Screen_set_orientation(int orientation) { Screen().SetRequestedOrientation(orientation); }

// Masks out one orientation flag. If the allowed mask were 5, bit 4 would give 4 and answer true,
// while bit 2 would give 0 and answer false.
bool Allowed(int bit) { return (Screen().GetAllowedOrientations() & bit) != 0; }
bool Screen_get_autorotateToPortrait() { return Allowed(kAllowPortrait); }
// The setter names one flag and its new state, so no mask is built here. Getter and setter of a
// property must use the same constant.
void Screen_set_autorotateToPortrait(bool value) { Screen().SetAllowedOrientation(kAllowPortrait, value); }
bool Screen_get_autorotateToPortraitUpsideDown() { return Allowed(kAllowPortraitUpsideDown); }
void Screen_set_autorotateToPortraitUpsideDown(bool value) { Screen().SetAllowedOrientation(kAllowPortraitUpsideDown, value); }
bool Screen_get_autorotateToLandscapeLeft() { return Allowed(kAllowLandscapeLeft); }
void Screen_set_autorotateToLandscapeLeft(bool value) { Screen().SetAllowedOrientation(kAllowLandscapeLeft, value); }
bool Screen_get_autorotateToLandscapeRight() { return Allowed(kAllowLandscapeRight); }
void Screen_set_autorotateToLandscapeRight(bool value) { Screen().SetAllowedOrientation(kAllowLandscapeRight, value); }

// A touch screen: the cursor is always shown and never locked.
bool Screen_get_showCursor() { return true; }
// Accepts the call so that scripts setting the property still run; the next read answers true
// whatever was set.
void Screen_set_showCursor(bool) {}
bool Screen_get_lockCursor() { return false; }
// The value is dropped here too: after a script sets true, the getter still answers false.
void Screen_set_lockCursor(bool) {}

int Screen_get_sleepTimeout() { return Screen().GetScreenTimeout(); }
void Screen_set_sleepTimeout(int timeout) { Screen().SetScreenTimeout(timeout); }

// Each entry holds the managed class, two colons and the method. C# properties compile to get_ and
// set_ methods, hence those prefixes; a name that differs from the managed declaration would leave
// that method unbound.
const InternalCallEntry kScreenInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.Screen::get_width", Screen_get_width),
    NORVA_BINDING("NorvaEngine.Screen::get_height", Screen_get_height),
    NORVA_BINDING("NorvaEngine.Screen::get_dpi", Screen_get_dpi),
    NORVA_BINDING("NorvaEngine.Screen::get_resolutions", Screen_get_resolutions),
    NORVA_BINDING("NorvaEngine.Screen::INTERNAL_get_currentResolution", Screen_INTERNAL_get_currentResolution),
    NORVA_BINDING("NorvaEngine.Screen::SetResolution", Screen_SetResolution),
    NORVA_BINDING("NorvaEngine.Screen::get_fullScreen", Screen_get_fullScreen),
    NORVA_BINDING("NorvaEngine.Screen::set_fullScreen", Screen_set_fullScreen),
    NORVA_BINDING("NorvaEngine.Screen::get_orientation", Screen_get_orientation),
    NORVA_BINDING("NorvaEngine.Screen::set_orientation", Screen_set_orientation),
    NORVA_BINDING("NorvaEngine.Screen::get_autorotateToPortrait", Screen_get_autorotateToPortrait),
    NORVA_BINDING("NorvaEngine.Screen::set_autorotateToPortrait", Screen_set_autorotateToPortrait),
    NORVA_BINDING("NorvaEngine.Screen::get_autorotateToPortraitUpsideDown", Screen_get_autorotateToPortraitUpsideDown),
    NORVA_BINDING("NorvaEngine.Screen::set_autorotateToPortraitUpsideDown", Screen_set_autorotateToPortraitUpsideDown),
    NORVA_BINDING("NorvaEngine.Screen::get_autorotateToLandscapeLeft", Screen_get_autorotateToLandscapeLeft),
    NORVA_BINDING("NorvaEngine.Screen::set_autorotateToLandscapeLeft", Screen_set_autorotateToLandscapeLeft),
    NORVA_BINDING("NorvaEngine.Screen::get_autorotateToLandscapeRight", Screen_get_autorotateToLandscapeRight),
    NORVA_BINDING("NorvaEngine.Screen::set_autorotateToLandscapeRight", Screen_set_autorotateToLandscapeRight),
    NORVA_BINDING("NorvaEngine.Screen::get_showCursor", Screen_get_showCursor),
    NORVA_BINDING("NorvaEngine.Screen::set_showCursor", Screen_set_showCursor),
    NORVA_BINDING("NorvaEngine.Screen::get_lockCursor", Screen_get_lockCursor),
    NORVA_BINDING("NorvaEngine.Screen::set_lockCursor", Screen_set_lockCursor),
    NORVA_BINDING("NorvaEngine.Screen::get_sleepTimeout", Screen_get_sleepTimeout),
    NORVA_BINDING("NorvaEngine.Screen::set_sleepTimeout", Screen_set_sleepTimeout),
};

const ModuleDescription kScreenBindingsModule = {
    .name = "screenbindings",
    .internalCalls = kScreenInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaBindingsScreen, kScreenBindingsModule)
