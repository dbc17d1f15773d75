// The input module: the input manager class, whose class initialisation builds
// the key name tables and whose clean-up frees them.
#include "Runtime/Input/InputManager.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
const char* const kDependencies[] = {"objects", "serialization"};

const ModuleClassEntry kClasses[] = {
    EngineClassRow<InputManager>({.initialize = InitializeKeyNameTables, .cleanup = DestroyKeyNameTables}),
};

const ModuleDescription kInputModule = {
    .name = "input",
    .dependencies = kDependencies,
    .classes = kClasses,
};
}

NORVA_REGISTER_MODULE(NorvaInput, kInputModule)
