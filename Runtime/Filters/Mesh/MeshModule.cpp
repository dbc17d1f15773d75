// The mesh module: the Mesh class, the immediate mesh draws of the managed
// Graphics class and the strip calls of the managed Mesh.
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshBindings.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
const char* const kDependencies[] = { "objects" };

const ModuleClassEntry kClasses[] = {
    EngineClassRow<Mesh>(),
};

const ModuleDescription kMeshModule = {
    .name = "mesh",
    .dependencies = kDependencies,
    .classes = kClasses,
    .internalCalls = GetMeshInternalCalls(),
};
}

NORVA_REGISTER_MODULE(NorvaMesh, kMeshModule)
