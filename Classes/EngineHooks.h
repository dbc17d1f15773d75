// What the application layer asks of the engine: start-up without and with
// graphics, the first level, focus and pause, one frame, clean-up, and the
// display settings (from the player and quality settings once they loaded).
#pragma once

#include <string>

struct NorvaFrameStats
{
    int frameNumber = 0;
};

// Display and rendering settings the shell reads.
struct AppDisplaySettings
{
    int targetIOSGraphics = -1; // -1 automatic, else the highest interface allowed
    int targetResolution = 0;   // 0 native, 3 and 4 scaled, 5-7 fixed sizes
    bool use32BitDisplayBuffer = true;
    bool use24BitDepthBuffer = true;
    bool useOSAutorotation = true;
    int antiAliasing = -1; // -1: no quality settings (the caller's default)
};
AppDisplaySettings& GetAppDisplaySettings();
// Values given on the command line win over the loaded settings; -2 is "not given".
struct AppDisplayOverrides
{
    int targetIOSGraphics = -2;
    int targetResolution = -2;
    int antiAliasing = -2;
};
void SetAppDisplayOverrides(const AppDisplayOverrides& overrides);
// Copies the loaded player and quality settings, then the overrides, into the display settings.
void ReadAppDisplaySettings();

// The data folder as every later step takes it: the given folder made absolute
// (a command-line folder is relative to the working folder) and normalised, and
// an existing folder; false with the reason. The player resolves it once.
bool ResolveDataFolder(const std::string& given, std::string& resolved, std::string& error);
// The process's engine set-up before the application loop: the static
// initialisation, then the command line (its "batchmode" and "automated"
// switches). Answers 1.
int InitializeEngineProcess(int argc, const char* const* argv);
// Engine start without graphics on a resolved data folder; false with the reason.
bool StartEngineWithoutGraphics(const std::string& dataFolder, std::string& error);
// Creates the graphics device for the selected interface, then starts the motion
// sensors and resets touch input; false with the reason.
bool StartEngineGraphics(std::string& error);
// The first level, then the device's frame statistics.
void LoadFirstLevel();
void SetEngineFocus(bool focus);
// Player state 2 (paused in the background) or 0, then the preferences are saved.
void SetEngineBackgroundPaused(bool background);
bool IsEngineInBackground();
// Before each frame while the player runs: the motion sensors, the touch
// snapshot with its mouse emulation, the game controllers.
void PrepareFrameInput();
// (The frame itself is the player's PlayerLoopStep, Runtime/Player/PlayerStartup.h.)
// A frame whatever the player state.
void RunPlayerLoopOnce();
void ShutdownEngine();
bool IsEngineGraphicsStarted();
int GetPresentedFrameCount();
void CountPresentedFrame();

// Screen queries of the shell.
bool IsRenderingAPIAllowed(int api);
int GetRequestedOrientation();
// Orientations automatic rotation may take: bits 1 portrait, 2 upside down, 4 landscape left, 8 landscape right.
int GetAutorotationAllowedMask();
void RequestResolution(int width, int height);
void GetRequestedRenderingSize(int& width, int& height);
void SetScreenSizeAndOrientation(unsigned width, unsigned height, int orientation);
// The size the engine renders the main display at: the screen's size for scripts,
// and through it the cameras' window.
void SetRenderingSize(unsigned width, unsigned height);
void GetScreenSize(int& width, int& height);
int GetAntiAliasingSamples(int defaultValue);
// The script-settable target frame rate: 30 for 0 or less, at most 60.
int GetShellTargetFrameRate();
// Updates per second (the accelerometer starts only above 0).
int GetAccelerometerFrequency();
// Asks the graphics device to finish all queued rendering.
void FinishGraphicsFrame();
// Clears the shell's engine state (tests).
void ResetEngineHooks();
