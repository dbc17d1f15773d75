// The mesh module: the Mesh class and the immediate mesh draws of the managed Graphics class.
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
    "mesh", kDependencies, kClasses, GetMeshDrawingInternalCalls(), nullptr, nullptr, {},
};
}

NORVA_REGISTER_MODULE(NorvaMesh, kMeshModule)
