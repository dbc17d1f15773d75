// The mesh module: the Mesh class, the immediate mesh draws of the managed
// Graphics class and the strip calls of the managed Mesh.
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshBindings.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
const char* const kDependencies[] = { "objects" };

const ModuleClassEntry kClasses[] = {
    { kClassMesh, { &Mesh::RegisterClassStatic, nullptr, nullptr, nullptr } },
};

const ModuleDescription kMeshModule = {
    "mesh", kDependencies, kClasses, GetMeshInternalCalls(), nullptr, nullptr, {},
};
}

NORVA_REGISTER_MODULE(NorvaMesh, kMeshModule)
