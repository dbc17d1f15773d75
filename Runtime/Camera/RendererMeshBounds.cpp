// The mesh-bounds query of renderers, through the mesh module's slot.
#include "Runtime/Camera/RendererMeshBounds.h"

NORVA_DEFINE_HOOK_SLOT(RendererMeshBoundsHooksSlot, RendererMeshBoundsHooks, "RendererMeshBoundsHooks", "mesh")

bool GetRendererMeshBounds(GameObject& gameObject, AABB& bounds)
{
    bounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    RendererMeshBoundsHooks& hooks = RendererMeshBoundsHooksSlot().Table();
    return hooks.getRendererMeshBounds != nullptr && hooks.getRendererMeshBounds(gameObject, bounds);
}
