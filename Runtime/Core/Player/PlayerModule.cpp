// The player runtime module: the time manager class and the player loop's hook slots.
#include "Runtime/Core/Player/TimeManager.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
const char* const kDependencies[] = { "objects", "serialization", "scene", "input" };

const ModuleClassEntry kClasses[] = {
    { kClassTimeManager, { &TimeManager::RegisterClassStatic, nullptr, nullptr, nullptr } },
};

const ModuleDescription kPlayerRuntimeModule = {
    "playerloop", kDependencies, kClasses, {}, nullptr, nullptr, {},
};
}

NORVA_REGISTER_MODULE(NorvaCorePlayer, kPlayerRuntimeModule)
