// Scripted life-cycle driver for headless runs: which application event or
// device turn comes after which display-link tick ("3:resign,5:activate,8:terminate").
#pragma once

#include <string>
#include <vector>

enum class AppEvent
{
    ResignActive,
    BecomeActive,
    EnterBackground,
    EnterForeground,
    MemoryWarning,
    Terminate,
    DeviceTurn, // the device's orientation sensor reports a new orientation
};

struct ScriptedAppEvent
{
    int afterTick;
    AppEvent event;
    int deviceOrientation = 0; // DeviceTurn: 1 portrait, 2 upside down, 3/4 landscape left/right, 5/6 face up/down
};

// Parses a comma-separated list of TICK:EVENT with events resign, activate,
// background, foreground, memory and terminate, the device turns portrait,
// upsidedown, landscapeleft, landscaperight, faceup and facedown, ticks
// ascending from 0. False with the reason in error for anything else.
bool ParseLifeCycleScript(const std::string& text, std::vector<ScriptedAppEvent>& out, std::string& error);
const char* AppEventName(AppEvent event);
