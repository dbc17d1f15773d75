// The objects module: engine objects, the class registry with the engine class
// list, game objects, components and managers. It declares the object model's
// hook slots and fills none of them.
#include "Runtime/Objects/EngineClassList.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
const ModuleDescription kObjectsModule = {
    .name = "objects",
    .classes = GetObjectModelClasses(),
};
}

NORVA_REGISTER_MODULE(NorvaObjects, kObjectsModule)
