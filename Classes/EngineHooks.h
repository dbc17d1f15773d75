// What the application layer asks of the engine: start-up without and with
// graphics, the first level, focus and pause, one frame, clean-up, and the
// display settings. The player runtime answers through these; until its
// settings load, the display settings are the defaults below.
#pragma once

#include <string>

struct NorvaFrameStats
{
    int frameNumber = 0;
};

// Display and rendering settings the shell reads (player and quality settings).
struct AppDisplaySettings
{
    int targetIOSGraphics = -1;      // -1 automatic, else the highest interface allowed
    int targetResolution = 0;        // 0 native, 3 and 4 scaled, 5-7 fixed sizes
    bool use32BitDisplayBuffer = true;
    bool use24BitDepthBuffer = true;
    bool useOSAutorotation = true;
    int antiAliasing = -1;           // -1: no quality settings (the caller's default)
    int defaultOrientation = 1;      // 1-4, 5 automatic rotation
    int targetFrameRate = -1;
    int showActivityIndicatorOnLoading = -1;
    float clearColor[4] = {0.125f, 0.375f, 0.625f, 1.0f};
};
AppDisplaySettings& GetAppDisplaySettings();

// Engine start without graphics on a data folder; false with the reason.
bool EngineStartNoGraphics(const std::string& dataFolder, std::string& error);
// Creates the graphics device for the selected interface; false with the reason.
bool EngineStartGraphics(std::string& error);
void EngineLoadFirstLevel();
void EngineSetFocus(bool focus);
void EngineSetPause(bool pause);
bool IsPlayerPausedInBackground();
int GetPlayerState();
void EnginePreFrame();
// Runs the player loop unless paused.
void PlayerLoopStep();
void PlayerLoop();
void EngineCleanup();
bool IsEngineGraphicsStarted();
int GetPresentedFrameCount();
void CountPresentedFrame();

// Screen queries of the shell.
bool IsRenderingInterfaceAllowed(int api);
int GetRequestedOrientation();
void RequestResolution(int width, int height);
void GetRequestedRenderingSize(int& width, int& height);
void SetScreenSizeAndOrientation(unsigned width, unsigned height, int orientation);
void GetScreenSize(int& width, int& height);
int GetAntiAliasingSamples(int defaultValue);
int GetTargetFrameRate();
void FinishRenderingForReorientation();
// Clears the shell's engine state (tests).
void ResetEngineHooks();
