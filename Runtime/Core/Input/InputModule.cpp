// The input module: the input manager class, whose class initialisation builds
// the key name tables and whose clean-up frees them.
#include "Runtime/Core/Input/InputManager.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
const char* const kDependencies[] = { "objects", "serialization" };

const ModuleClassEntry kClasses[] = {
    { kClassInputManager,
      { &InputManager::RegisterClassStatic, InitializeKeyNameTables, nullptr, DestroyKeyNameTables } },
};

const ModuleDescription kInputModule = {
    "input", kDependencies, kClasses, {}, nullptr, nullptr, {},
};
}

NORVA_REGISTER_MODULE(NorvaCoreInput, kInputModule)
