// The settings module: player, quality and build settings.
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
// Describes the settings module in constant tables, its dependencies and one row for each of its
// three classes, and passes the description to the registration macro; PlayerSettings alone adds a
// class initializer.
const char* const kDependencies[] = {"objects", "serialization"};

const ModuleClassEntry kClasses[] = {
    EngineClassRow<QualitySettings>(),
    EngineClassRow<PlayerSettings>({.initialize = InitializePlayerSettingsClass}),
    EngineClassRow<BuildSettings>(),
};

const ModuleDescription kSettingsModule = {
    .name = "settings",
    .dependencies = kDependencies,
    .classes = kClasses,
};
}

NORVA_REGISTER_MODULE(NorvaSettings, kSettingsModule)
