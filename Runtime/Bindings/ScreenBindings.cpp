// Internal calls of the managed Screen: size and resolution requests,
// full-screen state, orientation and auto-rotation, cursor and sleep timeout,
// answered by the screen manager (the shell's subclass where it has one).
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"

namespace
{
ScreenManager& Screen() { return GetScreenManager(); }

int Screen_get_width() { return Screen().GetWidth(); }
int Screen_get_height() { return Screen().GetHeight(); }
float Screen_get_dpi() { return Screen().GetDPI(); }

// The screen manager lists no resolutions on this platform.
ScriptingArrayPtr Screen_get_resolutions()
{
    return CreateScriptingArray(GetScriptingManager().GetCommonClasses().resolution, sizeof(ScreenResolution), 0);
}

// The managed Resolution is laid out as ScreenResolution (checked on load).
void Screen_INTERNAL_get_currentResolution(ScreenResolution* out)
{
    out->width = Screen().GetWidth();
    out->height = Screen().GetHeight();
    out->refreshRate = 60;
}

void Screen_SetResolution(int width, int height, bool fullscreen, int preferredRefreshRate)
{
    Screen().RequestResolution(width, height, fullscreen ? 1 : 0, preferredRefreshRate);
}

bool Screen_get_fullScreen() { return Screen().GetIsFullscreen(); }
void Screen_set_fullScreen(bool fullscreen)
{
    if (fullscreen != Screen().GetIsFullscreen())
        Screen().SetPendingFullscreen(fullscreen ? 1 : 0);
}

int Screen_get_orientation() { return Screen().GetScreenOrientation(); }
void Screen_set_orientation(int orientation) { Screen().SetRequestedOrientation(orientation); }

bool Allowed(int bit) { return (Screen().GetAllowedOrientations() & bit) != 0; }
bool Screen_get_autorotateToPortrait() { return Allowed(kAllowPortrait); }
void Screen_set_autorotateToPortrait(bool value) { Screen().SetAllowedOrientation(kAllowPortrait, value); }
bool Screen_get_autorotateToPortraitUpsideDown() { return Allowed(kAllowPortraitUpsideDown); }
void Screen_set_autorotateToPortraitUpsideDown(bool value) { Screen().SetAllowedOrientation(kAllowPortraitUpsideDown, value); }
bool Screen_get_autorotateToLandscapeLeft() { return Allowed(kAllowLandscapeLeft); }
void Screen_set_autorotateToLandscapeLeft(bool value) { Screen().SetAllowedOrientation(kAllowLandscapeLeft, value); }
bool Screen_get_autorotateToLandscapeRight() { return Allowed(kAllowLandscapeRight); }
void Screen_set_autorotateToLandscapeRight(bool value) { Screen().SetAllowedOrientation(kAllowLandscapeRight, value); }

// A touch screen: the cursor is always shown and never locked.
bool Screen_get_showCursor() { return true; }
void Screen_set_showCursor(bool) {}
bool Screen_get_lockCursor() { return false; }
void Screen_set_lockCursor(bool) {}

int Screen_get_sleepTimeout() { return Screen().GetScreenTimeout(); }
void Screen_set_sleepTimeout(int timeout) { Screen().SetScreenTimeout(timeout); }

#define SCREEN_CALL(name) NORVA_BINDING("NorvaEngine.Screen::" #name, Screen_##name)

const InternalCallEntry kScreenInternalCalls[] = {
    SCREEN_CALL(get_width),
    SCREEN_CALL(get_height),
    SCREEN_CALL(get_dpi),
    SCREEN_CALL(get_resolutions),
    SCREEN_CALL(INTERNAL_get_currentResolution),
    SCREEN_CALL(SetResolution),
    SCREEN_CALL(get_fullScreen),
    SCREEN_CALL(set_fullScreen),
    SCREEN_CALL(get_orientation),
    SCREEN_CALL(set_orientation),
    SCREEN_CALL(get_autorotateToPortrait),
    SCREEN_CALL(set_autorotateToPortrait),
    SCREEN_CALL(get_autorotateToPortraitUpsideDown),
    SCREEN_CALL(set_autorotateToPortraitUpsideDown),
    SCREEN_CALL(get_autorotateToLandscapeLeft),
    SCREEN_CALL(set_autorotateToLandscapeLeft),
    SCREEN_CALL(get_autorotateToLandscapeRight),
    SCREEN_CALL(set_autorotateToLandscapeRight),
    SCREEN_CALL(get_showCursor),
    SCREEN_CALL(set_showCursor),
    SCREEN_CALL(get_lockCursor),
    SCREEN_CALL(set_lockCursor),
    SCREEN_CALL(get_sleepTimeout),
    SCREEN_CALL(set_sleepTimeout),
};

const ModuleDescription kScreenBindingsModule = {
    .name = "screenbindings",
    .internalCalls = kScreenInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaBindingsScreen, kScreenBindingsModule)
