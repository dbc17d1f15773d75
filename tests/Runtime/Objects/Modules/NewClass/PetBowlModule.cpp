// The "petbowls" module: its one class row.
#include "Runtime/Objects/ModuleRegistry.h"
#include "tests/Runtime/Objects/Modules/NewClass/PetBowl.h"

namespace
{
// Ties the class row to a module that names the two modules it depends on, and hands that
// description to the registration macro.
const char* const kDependencies[] = {"objects", "serialization"};

const ModuleClassEntry kClasses[] = {
    EngineClassRow<PetBowl>(),
};

const ModuleDescription kPetBowlsModule = {
    .name = "petbowls",
    .dependencies = kDependencies,
    .classes = kClasses,
};
}

NORVA_REGISTER_MODULE(NorvaPetBowlsTest, kPetBowlsModule)
