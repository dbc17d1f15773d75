// The player runtime module: the time manager class; the player loop's hook
// slots are filled by their provider modules.
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
const char* const kDependencies[] = {"objects", "serialization", "scene", "input", "settings"};

const ModuleClassEntry kClasses[] = {
    EngineClassRow<TimeManager>(),
};

const ModuleDescription kPlayerRuntimeModule = {
    .name = "playerloop",
    .dependencies = kDependencies,
    .classes = kClasses,
};
}

NORVA_REGISTER_MODULE(NorvaPlayer, kPlayerRuntimeModule)
