// The mesh module: the Mesh class, the mesh filter and mesh renderer, the immediate mesh draws of the managed
// Graphics class and the strip calls of the managed Mesh; it answers the camera
// module's question for the bounds of the mesh a renderer draws.
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/PrePassRenderLoop.h"
#include "Runtime/Camera/RendererMeshBounds.h"
#include "Runtime/Filters/Mesh/DrawMesh.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshBindings.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Scene/Primitives.h"
#include "Runtime/Settings/BuiltinResourceManager.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
const char* const kDependencies[] = {"objects", "camera"};

const ModuleClassEntry kClasses[] = {
    EngineClassRow<Mesh>(),
    EngineClassRow<MeshFilter>({.initialize = &MeshFilter::InitializeClass}),
    EngineClassRow<MeshRenderer>({.initialize = &MeshRenderer::InitializeClass, .cleanup = &MeshRenderer::CleanupClass}),
    EngineClassRow<SkinnedMeshRenderer>(
        {.initialize = &SkinnedMeshRenderer::InitializeClass, .cleanup = &SkinnedMeshRenderer::CleanupClass}),
};

// A renderer names what it draws by mesh ID, whichever renderer class it is.
bool GetMeshBoundsOfRenderer(GameObject& gameObject, AABB& bounds)
{
    Component* component = gameObject.QueryComponentImplementation(kClassRenderer);
    if (component == nullptr)
        return false;
    const Mesh* mesh = Mesh::FindByMeshID(int(static_cast<Renderer*>(component)->GetMeshID()));
    if (mesh == nullptr)
        return false;
    bounds = mesh->GetLocalAABB();
    return true;
}

bool GetMeshFilterBounds(GameObject& gameObject, AABB& bounds)
{
    Component* component = gameObject.QueryComponentExactType(kClassMeshFilter);
    const Mesh* mesh = component != nullptr ? static_cast<MeshFilter*>(component)->GetSharedMesh().Resolve() : nullptr;
    if (mesh == nullptr)
        return false;
    bounds = mesh->GetLocalAABB();
    return true;
}

// Primitives show the builtin meshes of the resource file.
Object* GetBuiltinMesh(const char* name)
{
    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    return resources.IsFilled() ? resources.GetResource(kClassMesh, name) : nullptr;
}

void SetFilterMesh(Component* meshFilter, Object* mesh)
{
    static_cast<MeshFilter*>(meshFilter)->SetSharedMesh(PPtr<Mesh>(static_cast<Mesh*>(mesh)));
}

void DrawLightVolume(Object& mesh, const ChannelAssigns& channels) { DrawMeshRaw(channels, static_cast<Mesh&>(mesh), 0); }

void InitializeMesh()
{
    PrimitiveMeshHooksSlot().Fill({.getBuiltinMesh = &GetBuiltinMesh, .setSharedMesh = &SetFilterMesh});
    RendererMeshBoundsHooksSlot().Fill(
        {.getRendererMeshBounds = &GetMeshBoundsOfRenderer, .getFilterBounds = &GetMeshFilterBounds});
    LightVolumeMeshHooksSlot().Fill({.drawMesh = &DrawLightVolume});
}

void CleanupMesh()
{
    RendererMeshBoundsHooksSlot().Clear();
    LightVolumeMeshHooksSlot().Clear();
    PrimitiveMeshHooksSlot().Clear();
}

const HookSlotAccessor kFilledHooks[] = {&FilledHook<&RendererMeshBoundsHooksSlot>, &FilledHook<&LightVolumeMeshHooksSlot>,
                                         &FilledHook<&PrimitiveMeshHooksSlot>};

const ModuleDescription kMeshModule = {
    .name = "mesh",
    .dependencies = kDependencies,
    .classes = kClasses,
    .internalCalls = GetMeshInternalCalls(),
    .initialize = &InitializeMesh,
    .cleanup = &CleanupMesh,
    .filledHooks = kFilledHooks,
};
}

NORVA_REGISTER_MODULE(NorvaMesh, kMeshModule)
