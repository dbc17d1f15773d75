// The player's start-up and shut-down, for the application shell and for
// headless runs. Order: InitializeRuntime, PlayerInitEngineNoGraphics,
// PlayerInitEngineGraphics, PlayerLoadFirstLevel, then PlayerLoopStep per frame;
// PlayerCleanup and ShutdownRuntime at the end. Main thread only.
#pragma once

#include <string>
#include "Runtime/Objects/EngineStart.h"

class GfxDevice;
class ScreenManager;

// What the caller hands the player beyond the data folder.
struct PlayerStartOptions
{
    // The application folder; the default resources are mapped inside it.
    std::string appFolder;
    // The engine start's options (stand-ins for modules not built).
    EngineOptions engine;
    // The graphics device to render with; null creates the chosen renderer's device.
    GfxDevice* device = nullptr;
    // The shell's screen manager (owned by the player from then on); null makes a base one.
    ScreenManager* screenManager = nullptr;
};

// Once per process: temp memory, the static initialisers; ShutdownRuntime at exit.
void InitializeRuntime();
void ShutdownRuntime();

// The engine without graphics: the persistent manager, the base directory, the
// builtin resource paths, the engine start and the preloaded global managers.
// False (with a console message) when "mainData" is missing or the managers fail.
bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& appFolder,
                                const PlayerStartOptions& options = PlayerStartOptions());
void InitializeBuiltinResourcePaths(const std::string& appFolder);
// The graphics start (once), then every global manager from "mainData".
bool PlayerInitEngineGraphics();
bool InitializeEngineGraphics();
// The synchronous load of level 0; time is reset afterwards.
void PlayerLoadFirstLevel();

// One tick of the frame driver: a frame while the player runs; after a frame that
// leaves a quit request set, the clean-up. False once the player has shut down.
bool PlayerLoopStep();
// Tells scripts the player quits; true also when the engine never started.
bool PlayerQuit();
// Always shuts the player down completely.
bool PlayerCleanup();
// Objects first (scene, then assets, then managers), in that order.
void DestroyAllObjects();

// The full version text printed at graphics start.
const char* GetEngineFullVersion();
