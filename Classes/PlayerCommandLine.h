// The norva-player command line.
#pragma once

#include <string>
#include <vector>
#include "Platform/App/LifeCycleScript.h"
#include "Runtime/Input/InputScript.h"

struct PlayerOptions
{
    enum Mode
    {
        kAuto,
        kHeadless,
        kWindowed
    } mode = kAuto;
    int frames = -1; // -1: 1 headless, until quit windowed
    std::string screenshot;
    int width = 640, height = 960;
    std::vector<ScriptedAppEvent> events;
    std::vector<InputScriptEvent> input; // --input FILE
    std::string dataFolder;
    bool help = false;
    bool unpaced = false; // headless frames back to back instead of at the display's rate
    bool strict = false;  // a run that logged an error ends with status 3
    int gfxFront = 0;     // GfxDeviceFront: --gfx-direct (default), --gfx-threaded, --gfx-client
    // Overrides of the player and quality settings (-2: not given).
    int targetIOSGraphics = -2;
    int targetResolution = -2;
    int antiAliasing = -2;
};

// False with a one-line reason for an unknown switch, a bad value or a missing folder argument.
bool ParsePlayerCommandLine(int argc, const char* const* argv, PlayerOptions& options, std::string& error);
const char* GetPlayerUsage();
