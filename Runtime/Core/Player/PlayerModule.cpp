// The player runtime module: the time manager class; the player loop's hook
// slots are filled by their provider modules.
#include "Runtime/Core/Player/TimeManager.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
const char* const kDependencies[] = { "objects", "serialization", "scene", "input", "settings" };

const ModuleClassEntry kClasses[] = {
    { kClassTimeManager, { &TimeManager::RegisterClassStatic, nullptr, nullptr, nullptr } },
};

const ModuleDescription kPlayerRuntimeModule = {
    "playerloop", kDependencies, kClasses, {}, nullptr, nullptr, {},
};
}

NORVA_REGISTER_MODULE(NorvaCorePlayer, kPlayerRuntimeModule)
