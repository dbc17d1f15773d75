// The camera tests' engine: the real modules and test meshes of given bounds.
#include "tests/Runtime/Camera/CameraTestEngine.h"

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Objects/EngineStart.h"
#include "tests/Support/EngineOnce.h"

Mesh& NewTestMesh(const AABB& bounds)
{
    Mesh& made = *static_cast<Mesh*>(ProduceObject(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
    made.AwakeFromLoad(kDefaultAwakeFromLoad);
    made.SetLocalAABB(bounds);
    return made;
}

bool StartCameraEngine() { return InitializeEngineOnce(EngineOptions()); }
