// The size of a game object's drawn mesh, answered by the mesh module through
// a hook slot: absent or unfilled means "no mesh bounds".
#pragma once

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Objects/ModuleRegistry.h"

class GameObject;

// Provider "mesh".
struct RendererMeshBoundsHooks
{
    // The local bounds of the mesh drawn by the game object's renderer; false when there is none.
    bool (*getRendererMeshBounds)(GameObject& gameObject, AABB& bounds) = nullptr;
    // The local bounds of the game object's mesh filter's mesh; false without one.
    bool (*getFilterBounds)(GameObject& gameObject, AABB& bounds) = nullptr;
};
HookSlot<RendererMeshBoundsHooks>& RendererMeshBoundsHooksSlot();

// Through the slot; false (and zero bounds) when the mesh module does not answer.
bool GetRendererMeshBounds(GameObject& gameObject, AABB& bounds);
