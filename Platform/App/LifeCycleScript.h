// Scripted life-cycle driver for headless runs: which application event comes
// after which display-link tick ("3:resign,5:activate,8:terminate").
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
};

struct ScriptedAppEvent
{
    int afterTick;
    AppEvent event;
};

// Parses a comma-separated list of TICK:EVENT with events resign, activate,
// background, foreground, memory and terminate, ticks ascending from 0. False with
// the reason in error for anything else.
bool ParseLifeCycleScript(const std::string& text, std::vector<ScriptedAppEvent>& out, std::string& error);
const char* AppEventName(AppEvent event);
