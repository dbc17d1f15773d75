// The application shell as an engine module: it provides the player loop's
// application-layer hooks and the internal calls of the managed Handheld class.
#include "Classes/HandheldBindings.h"
#include "Classes/NorvaAppController.h"
#include "Platform/Preferences/PreferenceStore.h"
#include "Runtime/Core/Player/PlayerLoopHooks.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
const char* const kDependencies[] = { "playerloop" };

// Preferences scripts set and never saved are kept at shut-down.
void SavePlayerPreferences() { GetPlayerPreferences().Save(); }

void InitializeAppShell()
{
    AppShellLoopHooks hooks{};
    hooks.framerateChanged = &NotifyFramerateChange;
    hooks.savePreferences = &SavePlayerPreferences;
    AppShellLoopHooksSlot().Fill(hooks);
}

void CleanupAppShell() { AppShellLoopHooksSlot().Clear(); }

const InternalCallEntry kAppShellInternalCalls[] = {
    { "NorvaEngine.Handheld::get_use32BitDisplayBuffer", reinterpret_cast<const void*>(&Handheld_Get_Custom_PropUse32BitDisplayBuffer), true },
    { "NorvaEngine.Handheld::set_use32BitDisplayBuffer", reinterpret_cast<const void*>(&Handheld_Set_Custom_PropUse32BitDisplayBuffer), true },
    { "NorvaEngine.Handheld::SetActivityIndicatorStyleImpl", reinterpret_cast<const void*>(&Handheld_CUSTOM_SetActivityIndicatorStyleImpl), true },
    { "NorvaEngine.Handheld::GetActivityIndicatorStyle", reinterpret_cast<const void*>(&Handheld_CUSTOM_GetActivityIndicatorStyle), true },
    { "NorvaEngine.Handheld::StartActivityIndicator", reinterpret_cast<const void*>(&Handheld_CUSTOM_StartActivityIndicator), true },
    { "NorvaEngine.Handheld::StopActivityIndicator", reinterpret_cast<const void*>(&Handheld_CUSTOM_StopActivityIndicator), true },
};

HookSlotBase& AppShellSlot() { return AppShellLoopHooksSlot(); }
const HookSlotAccessor kFilledHooks[] = { &AppShellSlot };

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
