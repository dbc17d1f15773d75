// The serialization module: transfers, type trees, serialized files and the
// persistent manager, which it creates at start and destroys at clean-up.
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Serialization/PersistentManager.h"

namespace
{
const char* const kDependencies[] = {"objects"};

const ModuleDescription kSerializationModule = {
    .name = "serialization",
    .dependencies = kDependencies,
    .initialize = InitPersistentManager,
    .cleanup = CleanupPersistentManager,
};
}

NORVA_REGISTER_MODULE(NorvaSerialization, kSerializationModule)
