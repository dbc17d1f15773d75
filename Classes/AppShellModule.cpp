// The application shell as an engine module: it provides the player loop's
// application-layer hooks (the plug-ins' messages to scripts among them), the preferences store behind the engine's
// preference flags, the camera the camera textures capture from and the
// internal calls of the managed Handheld class.
#include "Classes/HandheldBindings.h"
#include "Classes/NativeMessages.h"
#include "Classes/Norva/CameraCapture.h"
#include "Classes/NorvaAppController.h"
#include "Platform/Preferences/PreferenceStore.h"
#include "Runtime/Core/Files/PlayerPrefsFlags.h"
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

void InitializeAppShell()
{
    AppShellLoopHooksSlot().Fill({
        .dispatchScriptMessages = &DispatchNativeMessages,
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
}

void CleanupAppShell()
{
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
