// The settings module: player, quality and build settings.
#include "Runtime/Core/Settings/BuildSettings.h"
#include "Runtime/Core/Settings/PlayerSettings.h"
#include "Runtime/Core/Settings/QualitySettings.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
// The "playerloop" module lists "settings" among its own dependencies, so naming it here would
// close a cycle.
const char* const kDependencies[] = { "objects", "serialization" };

// Only PlayerSettings fills the second callback; it is null for the other two classes.
const ModuleClassEntry kClasses[] = {
    { kClassQualitySettings, { &QualitySettings::RegisterClassStatic, nullptr, nullptr, nullptr } },
    { kClassPlayerSettings, { &PlayerSettings::RegisterClassStatic, InitializePlayerSettingsClass, nullptr, nullptr } },
    { kClassBuildSettings, { &BuildSettings::RegisterClassStatic, nullptr, nullptr, nullptr } },
};

// Filled by position: the order must match the members of ModuleDescription.
const ModuleDescription kSettingsModule = {
    "settings", kDependencies, kClasses, {}, nullptr, nullptr, {},
};
}

NORVA_REGISTER_MODULE(NorvaCoreSettings, kSettingsModule)
