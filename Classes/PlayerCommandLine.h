// The norva-player command line.
#pragma once

#include <string>
#include <vector>
#include "Platform/App/LifeCycleScript.h"

struct PlayerOptions
{
    enum Mode { kAuto, kHeadless, kWindowed } mode = kAuto;
    int frames = -1;                // -1: 1 headless, until quit windowed
    std::string screenshot;
    int width = 640, height = 960;
    std::vector<ScriptedAppEvent> events;
    std::string dataFolder;
    bool help = false;
    // Stand-ins for the player and quality settings until they load from mainData.
    int targetIOSGraphics = -1;
    int targetResolution = 0;
    int antiAliasing = -1;
};

// False with a one-line reason for an unknown switch, a bad value or a missing folder argument.
bool ParsePlayerCommandLine(int argc, const char* const* argv, PlayerOptions& options, std::string& error);
const char* GetPlayerUsage();
