// The engine side of the application layer's hooks, on the player runtime.
#include "Classes/EngineHooks.h"

#include <filesystem>

#include "Classes/GameControllers.h"
#include "Classes/NorvaAppController.h"
#include "Classes/Sensors.h"
#include "Runtime/Core/Files/CommandLine.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Player/PlayerState.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Classes/ScreenManagerIPhone.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Mono/MonoManager/ScriptRuntime.h"
#include "Runtime/Serialization/SerializedFile.h"

namespace
{
// Holds the display values that the queries below read. They keep their defaults until
// ReadAppDisplaySettings copies the loaded settings in, and GetAppDisplaySettings hands out this
// very object, so a caller's change lasts until the next read overwrites it.
AppDisplaySettings s_Settings;
AppDisplayOverrides s_Overrides;
// These flags record how far start-up got. ShutdownEngine goes by them, so each must be set as
// soon as there is something to clean up, not when the whole start has succeeded.
bool s_GraphicsStarted = false;
bool s_EngineStarted = false;
bool s_ManagersLoaded = false;
bool s_ScriptRuntimeStarted = false;
int s_Presented = 0;

// Swallows the log's console output while a file is probed: the caller reports once.
int QuietConsole(LogType, const char*, va_list) { return 1; }
}

AppDisplaySettings& GetAppDisplaySettings() { return s_Settings; }
// Only stores the values. They show in the settings after the next ReadAppDisplaySettings, so set
// them before the engine starts.
void SetAppDisplayOverrides(const AppDisplayOverrides& overrides) { s_Overrides = overrides; }

// Runs at the end of both start-up halves. When the player or quality settings are not there,
// their fields keep what they held before.
void ReadAppDisplaySettings()
{
    if (const PlayerSettings* player = GetPlayerSettingsPtr())
    {
        s_Settings.targetIOSGraphics = player->targetIOSGraphics;
        s_Settings.targetResolution = player->targetResolution;
        s_Settings.use32BitDisplayBuffer = player->use32BitDisplayBuffer;
        s_Settings.use24BitDepthBuffer = player->use24BitDepthBuffer;
        s_Settings.useOSAutorotation = player->useOSAutorotation;
        if (ScreenManager* screen = GetScreenManagerPtr())
            screen->SetRequestedOrientationFromSettings(player->defaultScreenOrientation);
    }
    if (const QualitySettings* quality = GetQualitySettingsPtr())
        s_Settings.antiAliasing = quality->GetCurrent().antiAliasing;
    // The overrides come last so that they win over the copies above. "Not given" is -2 because -1
    // is a real value: with 3 loaded, an override of -1 gives automatic, while -2 leaves 3.
    if (s_Overrides.targetIOSGraphics != -2)
        s_Settings.targetIOSGraphics = s_Overrides.targetIOSGraphics;
    if (s_Overrides.targetResolution != -2)
        s_Settings.targetResolution = s_Overrides.targetResolution;
    if (s_Overrides.antiAliasing != -2)
        s_Settings.antiAliasing = s_Overrides.antiAliasing;
}

bool ResolveDataFolder(const std::string& given, std::string& resolved, std::string& error)
{
    std::error_code ignored;
    // An empty name stays empty and so fails the check below. From the working folder "/work",
    // "data/../game/" becomes "/work/game/", and the loop then cuts the last slash; a lone "/" is
    // kept.
    resolved = given.empty() ? std::string() : std::filesystem::absolute(given, ignored).lexically_normal().string();
    // "folder/" normalises to "folder/"; the engine appends its own separators.
    while (resolved.size() > 1 && resolved.back() == '/')
        resolved.pop_back();
    // The message names the folder as the caller gave it, and the result is emptied so that no
    // half-checked path is left in it.
    if (resolved.empty() || !IsDirectoryCreated(resolved))
    {
        error = "data folder '" + given + "' does not exist";
        resolved.clear();
        return false;
    }
    return true;
}

// Checks mainData before anything is started, so a wrong folder fails with nothing to undo. The
// script runtime must then be up before the engine reads its managers, and the settings can be
// copied only after that.
bool StartEngineWithoutGraphics(const std::string& dataFolder, std::string& error)
{
    // The engine resolves files against this absolute base folder.
    const std::string& absoluteFolder = dataFolder;
    const std::string mainData = AppendPathName(absoluteFolder, "mainData");
    if (!IsFileCreated(mainData))
    {
        error = "data folder '" + dataFolder + "' has no mainData";
        return false;
    }
    {
        // The inner block ends the probe's hold on the file before the engine starts on the same
        // mainData.
        SerializedFile file;
        const ConsolePrintHook previousHook = GetConsolePrintHook();
        SetConsolePrintHook(&QuietConsole);
        const bool readable = file.InitializeRead(mainData, ResourceImageSet(), kSerializedFileBlockSize, 2, 0, 0);
        // Put back before the result is looked at, so the failing path does not leave the console
        // silenced.
        SetConsolePrintHook(previousHook);
        if (!readable)
        {
            error = "'" + mainData + "' is not a readable data file";
            return false;
        }
    }
    // The script runtime starts once per process, rooted in the data folder's
    // assemblies; reading the script manager from mainData loads them.
    const std::string managed = AppendPathName(absoluteFolder, "Managed");
    // A second attempt after a later step failed finds the runtime running and skips this;
    // ShutdownEngine clears the flag.
    if (!s_ScriptRuntimeStarted)
    {
        if (!InitializeScriptRuntime({managed}, managed))
        {
            error = "mono intialization failed";
            return false;
        }
        s_ScriptRuntimeStarted = true;
    }
    // Set before the call, not after it: if either check below fails, ShutdownEngine still runs
    // PlayerCleanup on what was built.
    s_EngineStarted = true;
    PlayerStartOptions options;
    // The pointer is handed on through the options; this function neither keeps nor deletes it.
    options.screenManager = new ScreenManagerIPhone();
    // The result tells only whether the global managers loaded. Whether the engine itself came up
    // is asked separately, and first, so the more basic failure is the one reported.
    s_ManagersLoaded = PlayerInitEngineNoGraphics(absoluteFolder, GetParentPath(absoluteFolder), options);
    if (!IsEngineInitialized())
    {
        error = "engine intialization failed";
        return false;
    }
    // Without the global managers (settings, input, levels) there is nothing to run.
    if (!s_ManagersLoaded)
    {
        error = "the global managers of '" + mainData + "' cannot be loaded";
        return false;
    }
    ReadAppDisplaySettings();
    return true;
}

namespace
{
// Which of the script manager, its list of assemblies or the engine's assembly failed.
std::string DescribeEngineAssemblyFailure(const MonoManager* scripts)
{
    if (scripts == nullptr)
        return "the script manager of mainData cannot be loaded";
    // Guards the indexing below: the list must be longer than the engine assembly's index.
    if (scripts->GetAssemblyCount() <= MonoManager::kEngineAssembly)
        return "the script manager of mainData names no engine assembly";
    const std::string& name = scripts->GetAssemblyNames()[MonoManager::kEngineAssembly];
    // The name is checked before a path is built from it and looked up on disk.
    if (!IsSafeAssemblyFileName(name))
        return "the script manager of mainData names an engine assembly outside the 'Managed' folder";
    const std::string path = scripts->GetAssemblyPath(MonoManager::kEngineAssembly);
    if (!IsFileCreated(PathToAbsolutePath(path)))
        return "'" + path + "' is missing";
    // The file exists, yet the caller found no image for it, so loading is what failed.
    return "'" + path + "' cannot be loaded";
}
}

bool StartEngineGraphics(std::string& error)
{
    const int api = GetSelectedRenderingAPI();
    // No Metal rendering device is built: a Metal surface has no device to draw it.
    if (api != 2 && api != 3)
    {
        error = "gfx device intialization failed";
        return false;
    }
    // The interface is chosen and the main display prepared before the device is created. The two
    // sizes are outputs that nothing here uses.
    SetChosenRenderingInterface(api);
    int width = 0, height = 0;
    InitializeMainDisplayRendering(width, height);
    if (!InitializeEngineGraphics())
    {
        error = "gfx device intialization failed";
        return false;
    }
    // Set once the device exists, so IsEngineGraphicsStarted answers true even if a later step
    // here fails.
    s_GraphicsStarted = true;
    NotifyGfxInited();
    if (s_ManagersLoaded && !PlayerInitEngineGraphics())
    {
        error = "the global managers of mainData cannot be loaded";
        return false;
    }
    // Loading the script manager loaded the engine's assembly: no script can run without it.
    const MonoManager* scripts = GetMonoManagerPtr();
    if (scripts == nullptr || scripts->GetAssemblyImage(MonoManager::kEngineAssembly) == nullptr)
    {
        error = DescribeEngineAssemblyFailure(scripts);
        return false;
    }
    // Read again now that the graphics half of the managers is up; the overrides are laid over the
    // fresh copy once more.
    ReadAppDisplaySettings();
    CoreMotionStart();
    ResetTouchInput();
    return true;
}

int InitializeEngineProcess(int argc, const char* const* argv)
{
    InitializeRuntime();
    SetupArgv(argc, argv);
    return 1;
}

void LoadFirstLevel()
{
    PlayerLoadFirstLevel();
    if (IsGfxDevice())
        GetGfxDevice().BeginFrameStats();
}
void SetEngineFocus(bool focus) { SetPlayerFocus(focus); }

void SetEngineBackgroundPaused(bool background)
{
    // The state changes first, then the preferences are saved, on the way back to running as well
    // as into the background. The save is skipped when no module filled the hook.
    SetPlayerPause(background ? kPlayerPaused : kPlayerRunning);
    if (AppShellLoopHooks& app = AppShellLoopHooksSlot().Table(); app.savePreferences)
        app.savePreferences();
}

bool IsEngineInBackground() { return GetPlayerState() == kPlayerPaused; }

void PrepareFrameInput()
{
    // While paused, neither the sensors, the touches nor the controllers are read, so nothing new
    // reaches the input from here.
    if (GetPlayerState() != kPlayerRunning)
        return;
    UpdateMotionData();
    UpdateTouchSnapshot(float(GetScreenState().renderingHeight));
    UpdateJoysticks();
}

bool IsEngineGraphicsStarted() { return s_GraphicsStarted; }
int GetPresentedFrameCount() { return s_Presented; }
void CountPresentedFrame() { ++s_Presented; }

void RunPlayerLoopOnce() { PlayerLoop(); }

void ShutdownEngine()
{
    // The player clean-up ends the script runtime through its hook when a module
    // fills it; otherwise the runtime ends here, after every object is gone.
    const bool hookEndsScripts = ScriptLoopHooksSlot().Table().cleanupScriptRuntime != nullptr;
    // Whether the hook ends the scripts was settled above, before this clean-up, so the choice
    // does not depend on what the clean-up does to the hook table.
    if (s_EngineStarted)
        PlayerCleanup();
    if (s_ScriptRuntimeStarted && !hookEndsScripts)
        CleanupScriptRuntime();
    // Cleared whichever side ended the runtime, so a new start initialises it again instead of
    // skipping it.
    s_ScriptRuntimeStarted = false;
    s_EngineStarted = s_ManagersLoaded = false;
    // Now, not at exit: statics the runtime clears may be gone by then.
    ShutdownRuntime();
    s_GraphicsStarted = false;
}

// The setting is an upper limit: 2 allows interface 2 but refuses 3, and -1 allows whatever is
// asked.
bool IsRenderingAPIAllowed(int api) { return s_Settings.targetIOSGraphics == -1 || s_Settings.targetIOSGraphics >= api; }

int GetRequestedOrientation()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    const int requested = screen ? screen->GetRequestedOrientation() : 0;
    // Values 1 to 5 pass. Anything else, including the 0 used when there is no screen manager,
    // becomes 1, so callers need no case for "unknown".
    return requested >= 1 && requested <= 5 ? requested : 1;
}

int GetAutorotationAllowedMask()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen ? screen->GetAllowedOrientations() : 0;
}

void RequestResolution(int width, int height)
{
    PrintConsole("Requesting Resolution: %ux%u\n", unsigned(width), unsigned(height));
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        // With a screen manager the request is its business; the two fields below are written here
        // only when there is none.
        screen->RequestResolution(width, height, 1, -1);
        return;
    }
    // Before the engine made its screen manager: kept as asked.
    GetScreenState().requestedWidth = width;
    GetScreenState().requestedHeight = height;
}

void GetRequestedRenderingSize(int& width, int& height)
{
    const ScreenState& s = GetScreenState();
    // Each side falls back on its own: a request of 1280x0 while rendering at 1024x768 gives
    // 1280x768.
    width = s.requestedWidth > 0 ? s.requestedWidth : s.renderingWidth;
    height = s.requestedHeight > 0 ? s.requestedHeight : s.renderingHeight;
}

void SetScreenSizeAndOrientation(unsigned width, unsigned height, int orientation)
{
    SetSystemResolutionAndOrientation(int(width), int(height), orientation);
}

void SetRenderingSize(unsigned width, unsigned height)
{
    // The screen state is written first and in any case, so the size holds even before there is a
    // screen manager to tell.
    GetScreenState().renderingWidth = int(width);
    GetScreenState().renderingHeight = int(height);
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetSizeFromFloats(float(width), float(height));
}

void GetScreenSize(int& width, int& height)
{
    width = GetScreenState().systemWidth;
    height = GetScreenState().systemHeight;
}

int GetAntiAliasingSamples(int defaultValue)
{
    // A negative setting takes the caller's default, and the result is then held within 0 to 4: a
    // setting of 8 gives 4, and -1 with a default of -1 gives 0.
    const int samples = s_Settings.antiAliasing < 0 ? defaultValue : s_Settings.antiAliasing;
    return samples < 0 ? 0 : samples > 4 ? 4 : samples;
}

int GetShellTargetFrameRate()
{
    const int rate = GetTargetFrameRate();
    // For example 0 gives 30, 45 stays 45 and 120 gives 60.
    return rate <= 0 ? 30 : rate > 60 ? 60 : rate;
}

int GetAccelerometerFrequency()
{
    const PlayerSettings* player = GetPlayerSettingsPtr();
    return player != nullptr ? player->accelerometerFrequency : 0;
}

void FinishGraphicsFrame()
{
    if (IsGfxDevice())
        GetGfxDevice().FinishRendering();
}

void ResetEngineHooks()
{
    // The start-up flags are left alone on purpose of order: they describe a running engine, and
    // ShutdownEngine is what clears them.
    s_Settings = AppDisplaySettings();
    s_Overrides = AppDisplayOverrides();
    s_Presented = 0;
    ResetScreenState();
}
