// The camera tests' engine: real modules plus the stand-in mesh renderer.
#include "tests/Runtime/Camera/CameraTestEngine.h"

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Objects/GameObject.h"
#include "tests/Support/EngineOnce.h"

void TestMeshRenderer::UpdateLocalAABB()
{
    const Mesh* drawn = GetMesh();
    m_TransformInfo.localAABB =
        drawn != nullptr ? drawn->GetLocalAABB() : AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
}

uint32_t TestMeshRenderer::GetMeshID() const
{
    const Mesh* drawn = GetMesh();
    return drawn != nullptr ? uint32_t(drawn->GetMeshID()) : 0u;
}

Mesh* TestMeshRenderer::GetMesh() const
{
    Object* object = FindObjectByInstanceID(mesh);
    return object != nullptr && object->GetClassID() == kClassMesh ? static_cast<Mesh*>(object) : nullptr;
}

Mesh& NewTestMesh(const AABB& bounds)
{
    Mesh& made = *static_cast<Mesh*>(ProduceObject(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
    made.AwakeFromLoad(kDefaultAwakeFromLoad);
    made.SetLocalAABB(bounds);
    return made;
}

namespace
{
void RegisterTestMeshRenderer() { RegisterEngineClassOf<TestMeshRenderer>(); }

const char* const kMeshRendererDependencies[] = {"camera", "mesh"};
const ModuleClassEntry kMeshRendererClasses[] = {
    {.classID = kClassMeshRenderer, .registration = &RegisterTestMeshRenderer},
};
const ModuleDescription kMeshRendererStandIn = {
    .name = "meshrenderer",
    .dependencies = kMeshRendererDependencies,
    .classes = kMeshRendererClasses,
};
}

bool StartCameraEngine()
{
    EngineOptions options;
    options.standInModules.push_back(&kMeshRendererStandIn);
    return InitializeEngineOnce(options);
}
