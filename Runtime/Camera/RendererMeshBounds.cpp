// The mesh-bounds query of renderers, through the meshes module's slot.
#include "Runtime/Camera/RendererMeshBounds.h"

HookSlot<RendererMeshBoundsHooks>& RendererMeshBoundsHooksSlot()
{
    static HookSlot<RendererMeshBoundsHooks> s_Slot("RendererMeshBoundsHooks", "meshes");
    return s_Slot;
}

bool GetRendererMeshBounds(GameObject& gameObject, AABB& bounds)
{
    bounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    RendererMeshBoundsHooks& hooks = RendererMeshBoundsHooksSlot().Table();
    return hooks.getRendererMeshBounds != nullptr && hooks.getRendererMeshBounds(gameObject, bounds);
}
