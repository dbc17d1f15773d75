// The camera tests' engine: real modules plus the stand-in meshes module.
#include "tests/Runtime/Camera/CameraTestEngine.h"

#include "Runtime/Camera/RendererMeshBounds.h"
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Objects/GameObject.h"
#include "tests/Support/EngineOnce.h"

namespace
{
void RegisterTestMeshRenderer()
{
    RegisterEngineClassOf<TestMeshRenderer>();
}

bool TestMeshBounds(GameObject& gameObject, AABB& bounds)
{
    Component* component = gameObject.QueryComponentImplementation(kClassRenderer);
    if (component == nullptr || component->GetClassID() != kClassMeshRenderer)
        return false;
    TestMeshRenderer& renderer = static_cast<TestMeshRenderer&>(*component);
    if (!renderer.hasMesh)
        return false;
    bounds = renderer.meshBounds;
    return true;
}

void FillMeshHooks()
{
    RendererMeshBoundsHooks hooks = {};
    hooks.getRendererMeshBounds = &TestMeshBounds;
    RendererMeshBoundsHooksSlot().Fill(hooks);
}

void ClearMeshHooks()
{
    RendererMeshBoundsHooksSlot().Clear();
}


const char* const kMeshesDependencies[] = { "camera" };
const ModuleClassEntry kMeshesClasses[] = {
    { .classID = kClassMeshRenderer, .registration = &RegisterTestMeshRenderer },
};
const HookSlotAccessor kMeshesHooks[] = { &FilledHook<&RendererMeshBoundsHooksSlot> };
const ModuleDescription kMeshesStandIn = {
    .name = "meshes",
    .dependencies = kMeshesDependencies,
    .classes = kMeshesClasses,
    .initialize = &FillMeshHooks,
    .cleanup = &ClearMeshHooks,
    .filledHooks = kMeshesHooks,
};
}

bool StartCameraEngine()
{
    EngineOptions options;
    options.standInModules.push_back(&kMeshesStandIn);
    return InitializeEngineOnce(options);
}
