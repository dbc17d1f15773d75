// The engine side of the application layer's hooks.
#include "Classes/EngineHooks.h"

#include "Classes/NorvaAppController.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES20.h"
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Serialization/SerializedFile.h"

namespace
{
AppDisplaySettings s_Settings;
int s_PlayerState = 0;       // 0 running, 2 paused in background
bool s_Focus = false;
bool s_GraphicsStarted = false;
bool s_EngineStarted = false;
int s_Presented = 0;
int s_RequestedWidth = -1, s_RequestedHeight = -1;
unsigned s_ScreenWidth = 0, s_ScreenHeight = 0;
int s_ScreenOrientation = 1;

// Swallows the log's console output while a file is probed: the caller reports once.
int QuietConsole(LogType, const char*, va_list) { return 1; }
}

AppDisplaySettings& GetAppDisplaySettings() { return s_Settings; }

bool EngineStartNoGraphics(const std::string& dataFolder, std::string& error)
{
    if (!IsDirectoryCreated(dataFolder))
    {
        error = "data folder '" + dataFolder + "' does not exist";
        return false;
    }
    const std::string mainData = AppendPathName(dataFolder, "mainData");
    if (!IsFileCreated(mainData))
    {
        error = "data folder '" + dataFolder + "' has no mainData";
        return false;
    }
    if (!InitializeEngine())
    {
        error = "engine intialization failed";
        return false;
    }
    s_EngineStarted = true;
    SerializedFile file;
    SetConsolePrintHook(&QuietConsole);
    const bool readable = file.InitializeRead(mainData, ResourceImageSet(), kSerializedFileBlockSize, 2, 0, 0);
    SetConsolePrintHook(nullptr);
    if (!readable)
    {
        error = "'" + mainData + "' is not a readable data file";
        return false;
    }
    return true;
}

bool EngineStartGraphics(std::string& error)
{
    const int api = GetSelectedRenderingAPI();
    RegisterGfxDeviceGLES20();
    // No OpenGL ES 3 device is built yet: its context is driven by the 2.0 device.
    SetChosenRenderingInterface(api == 3 ? 2 : api);
    int width = 0, height = 0;
    InitializeMainDisplayRendering(width, height);
    if (!InitializeGfxDevice())
    {
        error = "gfx device intialization failed";
        return false;
    }
    s_GraphicsStarted = true;
    NotifyGfxInited();
    return true;
}

void EngineLoadFirstLevel() {}
void EngineSetFocus(bool focus) { s_Focus = focus; }
void EngineSetPause(bool pause) { s_PlayerState = pause ? 2 : 0; }
bool IsPlayerPausedInBackground() { return s_PlayerState == 2; }
int GetPlayerState() { return s_PlayerState; }
void EnginePreFrame() {}
bool IsEngineGraphicsStarted() { return s_GraphicsStarted; }
int GetPresentedFrameCount() { return s_Presented; }

void PlayerLoopStep()
{
    if (s_PlayerState == 0)
        PlayerLoop();
}

void PlayerLoop()
{
    if (!IsGfxDevice())
        return;
    // Until the player loop lands, a frame clears the back buffer and presents it.
    GfxDevice& device = GetGfxDevice();
    device.BeginFrame();
    device.Clear(kGfxClearAll, s_Settings.clearColor, 1.0f, 0);
    device.EndFrame();
    device.PresentFrame();
    NorvaFrameStats stats;
    stats.frameNumber = s_Presented;
    NotifyPresent(stats);
}

void EngineCleanup()
{
    if (s_GraphicsStarted)
        CleanupGfxDevice();
    s_GraphicsStarted = false;
    if (s_EngineStarted)
        CleanupEngine();
    s_EngineStarted = false;
}

bool IsRenderingInterfaceAllowed(int api)
{
    return s_Settings.targetIOSGraphics == -1 || s_Settings.targetIOSGraphics >= api;
}

int GetRequestedOrientation() { return s_Settings.defaultOrientation; }

void RequestResolution(int width, int height)
{
    PrintConsole("Requesting Resolution: %ux%u\n", unsigned(width), unsigned(height));
    s_RequestedWidth = width;
    s_RequestedHeight = height;
}

void GetRequestedRenderingSize(int& width, int& height)
{
    width = s_RequestedWidth > 0 ? s_RequestedWidth : int(s_ScreenWidth);
    height = s_RequestedHeight > 0 ? s_RequestedHeight : int(s_ScreenHeight);
}

void SetScreenSizeAndOrientation(unsigned width, unsigned height, int orientation)
{
    s_ScreenWidth = width;
    s_ScreenHeight = height;
    s_ScreenOrientation = orientation;
}

void GetScreenSize(int& width, int& height)
{
    width = int(s_ScreenWidth);
    height = int(s_ScreenHeight);
}

int GetAntiAliasingSamples(int defaultValue)
{
    const int samples = s_Settings.antiAliasing < 0 ? defaultValue : s_Settings.antiAliasing;
    return samples < 0 ? 0 : samples > 4 ? 4 : samples;
}

int GetTargetFrameRate() { return s_Settings.targetFrameRate; }

void FinishRenderingForReorientation()
{
    if (IsGfxDevice())
        GetGfxDevice().FinishRendering();
}

void CountPresentedFrame() { ++s_Presented; }

void ResetEngineHooks()
{
    s_Settings = AppDisplaySettings();
    s_PlayerState = 0;
    s_Focus = false;
    s_Presented = 0;
    s_RequestedWidth = s_RequestedHeight = -1;
    s_ScreenWidth = s_ScreenHeight = 0;
}
