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
// Engine start without graphics on a resolved data folder; false with the reason.
bool EngineStartNoGraphics(const std::string& dataFolder, std::string& error);
// Creates the graphics device for the selected interface; false with the reason.
bool EngineStartGraphics(std::string& error);
void EngineLoadFirstLevel();
void EngineSetFocus(bool focus);
void EngineSetPause(bool pause);
bool IsPlayerPausedInBackground();
void EnginePreFrame();
// A frame while the player runs; false once a quit request shut the player down.
bool EnginePlayerLoopStep();
// A frame whatever the player state.
void RunOneFrameUnconditionally();
void EngineCleanup();
bool IsEngineGraphicsStarted();
int GetPresentedFrameCount();
void CountPresentedFrame();

// Screen queries of the shell.
bool IsRenderingInterfaceAllowed(int api);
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
int GetShellTargetFrameRate();
void FinishRenderingForReorientation();
// Clears the shell's engine state (tests).
void ResetEngineHooks();
