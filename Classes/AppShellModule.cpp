// The application shell as an engine module: it provides the player loop's
// application-layer hooks (pending script callbacks, native-to-script messages
// and the plug-ins' replies, the keyboard at level loads, the input tear-down),
// the platform's sensor, controller and authorization services behind the script
// API, the preferences store behind the engine's preference flags and the quality
// level, the present step of the GLES devices, the camera the camera textures capture from and the
// internal calls of the managed Handheld class.
#include "Classes/GameControllers.h"
#include "Classes/HandheldBindings.h"
#include "Classes/NativeMessages.h"
#include "Classes/Norva/CameraCapture.h"
#include "Classes/NorvaAppController.h"
#include "Classes/Notifications.h"
#include "Classes/ScriptCallbacks.h"
#include "Classes/Sensors.h"
#include "Classes/ShellInput.h"
#include "Classes/UI/KeyboardDelegate.h"
#include "Classes/UserAuthorization.h"
#include "Platform/App/Device.h"
#include "Platform/Preferences/PreferenceStore.h"
#include "Runtime/Core/Files/PlayerPrefsFlags.h"
#include "Platform/GLES/GLESContext.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevices/gles/ContextHandlersGLES.h"
#include "Runtime/GraphicsDevices/gles/DisplayBuffersGLES.h"
#include "Runtime/GraphicsDevices/threaded/GfxDeviceClient.h"
#include "Runtime/Core/Utilities/UserAuthorizationManager.h"
#include "Runtime/Input/InputSensors.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Settings/QualitySettings.h"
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

// A stored value of another kind, or one out of the int range, reads as absent.
int GetPreferenceInteger(const char* key, int defaultValue)
{
    int64_t value = 0;
    if (!GetPlayerPreferences().GetInteger(key, value) || value < INT32_MIN || value > INT32_MAX)
        return defaultValue;
    return int(value);
}

void SetPreferenceInteger(const char* key, int value) { GetPlayerPreferences().SetInteger(key, value); }

// Each frame the device presents goes to the displays with its number.
void PresentToDisplays()
{
    NorvaFrameStats stats;
    stats.frameNumber = int(GetPlayerFrameIndex());
    NotifyPresent(stats);
}

// The player's clean-up: the touch table and acceleration queue emptied, the
// device's orientation notifications stopped.
void TeardownInput()
{
    ShutdownTouchInput();
    ShellDevice& device = ShellDevice::Current();
    while (device.isGeneratingDeviceOrientationNotifications())
        device.endGeneratingDeviceOrientationNotifications();
}

// The frame's messages to scripts: those queued by native code, then the
// plug-ins' replies that are due.
void DispatchMessagesToScripts()
{
    DispatchScriptMessages();
    DispatchNativeMessages();
}

void InitializeAppShell()
{
    AppShellLoopHooksSlot().Fill({
        .deliverNotifications = &DeliverNotificationsAndCallbacks,
        .dispatchScriptMessages = &DispatchMessagesToScripts,
        .savePreferences = &SavePlayerPreferences,
        .teardownInput = &TeardownInput,
        .framerateChanged = &NotifyFramerateChange,
        .hideKeyboard = &HideKeyboard,
    });
    PlatformSensorHooksSlot().Fill({
        .isCompensatingSensors = &IsCompensatingSensors,
        .setCompensatingSensors = &SetCompensatingSensors,
        .isGyroAvailable = &IsGyroAvailable,
        .isGyroEnabled = &IsGyroEnabled,
        .setGyroEnabled = &SetGyroEnabled,
        .getGyroUpdateInterval = &GetGyroUpdateInterval,
        .setGyroUpdateInterval = &SetGyroUpdateInterval,
        .isLocationServiceEnabledByUser = &IsLocationServiceEnabledByUser,
        .getLocationStatus = &GetLocationStatus,
        .startLocationUpdates =
            [](float desiredAccuracy, float distanceFilter) {
                SetDesiredLocationAccuracy(desiredAccuracy);
                SetLocationDistanceFilter(distanceFilter);
                StartLocationUpdates();
            },
        .stopLocationUpdates = &StopLocationUpdates,
        .isCompassEnabled = &IsCompassEnabled,
        .setCompassEnabled = &SetCompassEnabled,
        .getJoystickCount = &GetJoystickCount,
        .getJoystickName = &GetJoystickName,
        .getDeviceOrientation = &GetDeviceOrientation,
        .getMultiTouchEnabled = &GetMultiTouchEnabled,
        .setMultiTouchEnabled = &SetMultiTouchEnabled,
    });
    PlatformAuthorizationHooksSlot().Fill({.requestAuthorization = &RequestUserAuthorizationOperation});
    PlayerPrefsStringStoreSlot().Fill({.getString = &GetPreferenceString, .setString = &SetPreferenceString});
    QualityPreferenceStoreSlot().Fill({.getInteger = &GetPreferenceInteger, .setInteger = &SetPreferenceInteger});
    GLESPresentHooksSlot().Fill({.present = &PresentToDisplays});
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
    QualityPreferenceStoreSlot().Clear();
    GLESPresentHooksSlot().Clear();
    PlatformAuthorizationHooksSlot().Clear();
    PlatformSensorHooksSlot().Clear();
    AppShellLoopHooksSlot().Clear();
}

const InternalCallEntry kAppShellInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.Handheld::get_use32BitDisplayBuffer", Handheld_Get_Custom_PropUse32BitDisplayBuffer),
    NORVA_BINDING("NorvaEngine.Handheld::set_use32BitDisplayBuffer", Handheld_Set_Custom_PropUse32BitDisplayBuffer),
    NORVA_BINDING("NorvaEngine.Handheld::SetActivityIndicatorStyleImpl", Handheld_CUSTOM_SetActivityIndicatorStyleImpl),
    NORVA_BINDING("NorvaEngine.Handheld::GetActivityIndicatorStyle", Handheld_CUSTOM_GetActivityIndicatorStyle),
    NORVA_BINDING("NorvaEngine.Handheld::StartActivityIndicator", Handheld_CUSTOM_StartActivityIndicator),
    NORVA_BINDING("NorvaEngine.Handheld::StopActivityIndicator", Handheld_CUSTOM_StopActivityIndicator),
    NORVA_BINDING("NorvaEngine.Handheld::ClearShaderCache", Handheld_CUSTOM_ClearShaderCache),
};

const HookSlotAccessor kFilledHooks[] = {
    &FilledHook<&AppShellLoopHooksSlot>,   &FilledHook<&PlayerPrefsStringStoreSlot>,     &FilledHook<&QualityPreferenceStoreSlot>,
    &FilledHook<&GLESPresentHooksSlot>,    &FilledHook<&CameraCaptureHooksSlot>,         &FilledHook<&GfxDeviceClientFactorySlot>,
    &FilledHook<&PlatformSensorHooksSlot>, &FilledHook<&PlatformAuthorizationHooksSlot>,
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
