// The application shell as an engine module: it provides the player loop's
// application-layer hooks.
#include "Classes/NorvaAppController.h"
#include "Runtime/Core/Player/PlayerLoopHooks.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
const char* const kDependencies[] = { "playerloop" };

void InitializeAppShell()
{
    AppShellLoopHooks hooks{};
    hooks.framerateChanged = &NotifyFramerateChange;
    AppShellLoopHooksSlot().Fill(hooks);
}

void CleanupAppShell() { AppShellLoopHooksSlot().Clear(); }

HookSlotBase& AppShellSlot() { return AppShellLoopHooksSlot(); }
const HookSlotAccessor kFilledHooks[] = { &AppShellSlot };

const ModuleDescription kAppShellModule = {
    "appshell", kDependencies, {}, {}, &InitializeAppShell, &CleanupAppShell, kFilledHooks,
};
}

NORVA_REGISTER_MODULE(NorvaClasses, kAppShellModule)
