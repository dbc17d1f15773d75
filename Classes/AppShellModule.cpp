// The application shell as an engine module: it provides the player loop's
// application-layer hooks, the preferences store behind the engine's
// preference flags, the camera the camera textures capture from and the
// internal calls of the managed Handheld class.
#include "Classes/HandheldBindings.h"
#include "Classes/Norva/CameraCapture.h"
#include "Classes/NorvaAppController.h"
#include "Platform/Preferences/PreferenceStore.h"
#include "Runtime/Core/Files/PlayerPrefsFlags.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Platform/GLES/GLESContext.h"
#include "Runtime/GraphicsDevices/gles/ContextHandlersGLES.h"
#include "Runtime/GraphicsDevices/threaded/GfxDeviceClient.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
const char* const kDependencies[] = {"playerloop"};

// Preferences scripts set and never saved are kept at shut-down.
void SavePlayerPreferences() { GetPlayerPreferences().Save(); }

std::string GetPreferenceString(const std::string& key, const std::string& defaultValue)
{
    std::string value;
    return GetPlayerPreferences().GetString(key, value) ? value : defaultValue;
}

bool SetPreferenceString(const std::string& key, const std::string& value)
{
    GetPlayerPreferences().SetString(key, value);
    return true;
}

// The client in front of the real device: its render worker takes the main
// display's context (current here, at graphics start-up) for the real device.
GfxDevice* CreateShellClientGfxDevice(int renderer, uint32_t flags, uint32_t streamSize, void* streamMemory)
{
    RegisterGfxDevicesGLESOnContext(GLESContext::GetCurrent());
    return CreateClientGfxDevice(renderer, flags, streamSize, streamMemory);
}

void InitializeAppShell()
{
    AppShellLoopHooksSlot().Fill({
        .savePreferences = &SavePlayerPreferences,
        .framerateChanged = &NotifyFramerateChange,
    });
    PlayerPrefsStringStoreSlot().Fill({.getString = &GetPreferenceString, .setString = &SetPreferenceString});
    CameraCaptureHooksSlot().Fill({
        .enumerateCaptureDevices = &EnumerateCaptureDevices,
        .initCameraCapture = &InitCameraCapture,
        .startCameraCapture = &StartCameraCapture,
        .pauseCameraCapture = &PauseCameraCapture,
        .stopCameraCapture = &StopCameraCapture,
        .getCameraCaptureExtents = &GetCameraCaptureExtents,
        .readToMemory = &NorvaCameraCaptureReadToMemory,
        .videoRotationDeg = &NorvaCameraCaptureVideoRotationDeg,
        .isFrameFlipped = &IsCameraCaptureFrameFlipped,
        .isTextureCacheSupported = &IsTextureCacheSupported,
    });
    // --gfx-threaded and the comparisons put the client in front of the real device.
    GfxDeviceClientFactorySlot().Fill(&CreateShellClientGfxDevice);
}

void CleanupAppShell()
{
    GfxDeviceClientFactorySlot().Clear();
    CameraCaptureHooksSlot().Clear();
    PlayerPrefsStringStoreSlot().Clear();
    AppShellLoopHooksSlot().Clear();
}

const InternalCallEntry kAppShellInternalCalls[] = {
    {"NorvaEngine.Handheld::get_use32BitDisplayBuffer",
     reinterpret_cast<const void*>(&Handheld_Get_Custom_PropUse32BitDisplayBuffer), true},
    {"NorvaEngine.Handheld::set_use32BitDisplayBuffer",
     reinterpret_cast<const void*>(&Handheld_Set_Custom_PropUse32BitDisplayBuffer), true},
    {"NorvaEngine.Handheld::SetActivityIndicatorStyleImpl",
     reinterpret_cast<const void*>(&Handheld_CUSTOM_SetActivityIndicatorStyleImpl), true},
    {"NorvaEngine.Handheld::GetActivityIndicatorStyle", reinterpret_cast<const void*>(&Handheld_CUSTOM_GetActivityIndicatorStyle),
     true},
    {"NorvaEngine.Handheld::StartActivityIndicator", reinterpret_cast<const void*>(&Handheld_CUSTOM_StartActivityIndicator),
     true},
    {"NorvaEngine.Handheld::StopActivityIndicator", reinterpret_cast<const void*>(&Handheld_CUSTOM_StopActivityIndicator), true},
    {"NorvaEngine.Handheld::ClearShaderCache", reinterpret_cast<const void*>(&Handheld_CUSTOM_ClearShaderCache), true},
};

const HookSlotAccessor kFilledHooks[] = {
    &FilledHook<&AppShellLoopHooksSlot>,
    &FilledHook<&PlayerPrefsStringStoreSlot>,
    &FilledHook<&CameraCaptureHooksSlot>,
    &FilledHook<&GfxDeviceClientFactorySlot>,
};

const ModuleDescription kAppShellModule = {
    .name = "appshell",
    .dependencies = kDependencies,
    .internalCalls = kAppShellInternalCalls,
    .initialize = &InitializeAppShell,
    .cleanup = &CleanupAppShell,
    .filledHooks = kFilledHooks,
};
}

NORVA_REGISTER_MODULE(NorvaClasses, kAppShellModule)
